// Making a class: the unknowns drawn from a new seed, the class file for the students and the
// key with every listed student's true answers for the teacher.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

#include "ClassKey.h"
#include "Protocols.h"

namespace tavrel::classroom {

// Computes the true answers of the students, each by ID. Called with every ID at once, so an
// implementation may spread the students over the threads of `run`; it reports each student done
// through its Progress and stops early when it is cancelled.
using TTrueValuesFn = std::function<QMap<QString, TTrueValues>(
    const TClassKey& key, const QStringList& ids, const protocols::TRun& run)>;

struct TMakeClassRequest {
    QString Name;           // the class's name and the files' base name
    QStringList StudentIds; // may be empty: a key with no students yet; no two alike in any case
    int Unknowns = 4;
    QString OutDir = QStringLiteral(".");
    std::optional<uint64_t> Seed; // drawn from the system's random source when not given
    double Tolerance = DefaultTolerance;
    // Whether a class of the same name in OutDir may be replaced. Made again, a class gets a new
    // seed and key, and the class files already handed out can no longer be marked.
    bool Replace = false;
};

struct TMadeClass {
    QString ClassFile; // OutDir/NAME.tvclass
    QString KeyFile;   // OutDir/NAME.tvkey
    TClassKey Key;
};

// Whether a name can be a class's name and its files' base name: 1 to 100 characters, no path
// separator, no control character, not starting with '.'.
bool ValidClassName(const QString& name);

// The files of a class of the request's name already in its OutDir (NAME.tvclass, NAME.tvkey),
// and the sentence that refuses to replace them.
QStringList ExistingClassFiles(const TMakeClassRequest& request);
QString ClassExists(const QString& name, const QStringList& files);

// The key (unknowns drawn, true answers computed through `run`) without writing anything. None
// with `error` for a bad name, count or ID, two IDs that differ only in case, or when `run` was
// cancelled (then nothing of the run is kept). May run on any thread.
std::optional<TClassKey> NewClassKey(const TMakeClassRequest& request, const TTrueValuesFn& truth,
                                     QString* error, const protocols::TRun& run = {});
// Writes a made key's two files into request.OutDir: the key first, so that a class file never
// stands without its key; each safely (an earlier file stays whole on failure). When the class
// file fails, the key it wrote is taken back: the folder holds what it held before. A class of
// the same name there is refused with ClassExists() unless request.Replace.
std::optional<TMadeClass> WriteClass(const TMakeClassRequest& request, TClassKey key,
                                     QString* error);
// Both of the above; nothing is written unless the whole key was made.
std::optional<TMadeClass> MakeClass(const TMakeClassRequest& request, const TTrueValuesFn& truth,
                                    QString* error, const protocols::TRun& run = {});

// A list of student IDs: one a line, blank lines and '#' comments skipped. None with `error`
// naming the line of a bad or repeated ID (IDs ignore case, so S001 and s001 are repeats).
// A class's students at most: each is measured when the class is made (about a second a
// student) and marked when it is marked.
inline constexpr int MaxClassStudents = 10000;
std::optional<QStringList> ParseStudentIds(const QByteArray& text, QString* error);
std::optional<QStringList> ReadStudentIds(const QString& fileName, QString* error);

} // namespace tavrel::classroom
