// Making a class: the unknowns drawn from a new seed, the class file for the students and the
// key with every listed student's true answers for the teacher.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

#include "ClassKey.h"

namespace tavrel::classroom {

// Computes the true answers of the students, each by ID. Called with every ID at once, so an
// implementation may spread the students over threads.
using TTrueValuesFn =
    std::function<QMap<QString, TTrueValues>(const TClassKey& key, const QStringList& ids)>;

struct TMakeClassRequest {
    QString Name;           // the class's name and the files' base name
    QStringList StudentIds; // may be empty: a key with no students yet
    int Unknowns = 4;
    QString OutDir = QStringLiteral(".");
    std::optional<uint64_t> Seed; // drawn from the system's random source when not given
    double Tolerance = 0.10;
};

struct TMadeClass {
    QString ClassFile; // OutDir/NAME.tvclass
    QString KeyFile;   // OutDir/NAME.tvkey
    TClassKey Key;
};

// Whether a name can be a class's name and its files' base name: 1 to 100 characters, no path
// separator, no control character, not starting with '.'.
bool ValidClassName(const QString& name);

// The key (unknowns drawn, true answers computed) without writing anything.
std::optional<TClassKey> NewClassKey(const TMakeClassRequest& request, const TTrueValuesFn& truth,
                                     QString* error);
// Writes both files (each safely: an earlier file stays whole on failure).
std::optional<TMadeClass> MakeClass(const TMakeClassRequest& request, const TTrueValuesFn& truth,
                                    QString* error);

// A list of student IDs: one a line, blank lines and '#' comments skipped. None with `error`
// naming the line of a bad or repeated ID.
std::optional<QStringList> ParseStudentIds(const QByteArray& text, QString* error);
std::optional<QStringList> ReadStudentIds(const QString& fileName, QString* error);

} // namespace tavrel::classroom
