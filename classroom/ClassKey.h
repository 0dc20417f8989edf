// The class key (.tvkey), for the teacher only: readable JSON with everything the class file
// holds, each unknown's profile and potency, the marking tolerance, and each listed student's
// true answers. Members a teacher's own tools can rely on:
//   "unknowns": [{"name": "X", "profile": "sodium channel blocker", "potency_M": 1.2e-8, ...}]
//   "students": {"ID": {"threshold_nA": ..., "rheobase_nA": ..., "chronaxie_ms": ...,
//                       "X.ic50_M": ...}}        (an unknown without effect has no IC50)
// The seed is a string: a JSON number cannot hold every 64-bit value. Uses Qt Core's JSON.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "ClassFile.h"
#include "Outcome.h"
#include "Preparation.h"

namespace tavrel::classroom {

// The quantities a student reports, as the key and the answers files name them.
inline constexpr const char* ThresholdQuantity = "threshold_nA"; // at ThresholdDurationMs
inline constexpr const char* RheobaseQuantity = "rheobase_nA";
inline constexpr const char* ChronaxieQuantity = "chronaxie_ms";
// "X.identity" and "X.ic50_M" for compound X.
QString IdentityQuantity(const QString& compound);
QString Ic50Quantity(const QString& compound);
// The pulse duration the threshold is asked at, ms: the stimulator's own before it is changed.
inline constexpr double ThresholdDurationMs = model::DefaultStimulusDurationMs;

// One student's true values by quantity (the numeric ones; identities come from the unknowns).
using TTrueValues = QMap<QString, double>;

// A reported number is right within this fraction of the true value. A careful measurement
// comes well within it (the protocols bisect to 0.5 %; by hand, 0.05 nA steps find a threshold
// of about 5 nA to 1 %), while the nerves of a class differ by some 10 to 15 % in every marked
// quantity, so a neighbour's value is seldom right.
inline constexpr double DefaultTolerance = 0.02;

struct TClassKey {
    student::TClassInfo Class;
    // Profile and potency of each compound of the class, in the same order.
    std::vector<student::TUnknown> Unknowns;
    double Tolerance = DefaultTolerance;
    QMap<QString, TTrueValues> Students;
    // The numeric quantities every student reports, in marking order.
    QStringList NumericQuantities() const;
};

// Version 2 adds the capacitance's CV to "variation"; keys of version 1 are read too.
inline constexpr int KeyFormatVersion = 2;
inline constexpr qint64 MaxKeyBytes = 32 * 1024 * 1024;

// The key holds every student's true answers: its file is the teacher's alone (read and write for
// the owner only), however it was set before.
inline constexpr unsigned KeyFileMode = 0600;

QByteArray KeyJson(const TClassKey& key);
// None with `error` naming what is missing or wrong.
std::optional<TClassKey> ParseKey(const QByteArray& json, QString* error);
// Written safely with KeyFileMode; WriteKeyBytes puts back a key file's bytes as they were.
Outcome WriteKeyFile(const QString& fileName, const TClassKey& key);
Outcome WriteKeyBytes(const QString& fileName, const QByteArray& bytes);
std::optional<TClassKey> ReadKeyFile(const QString& fileName, QString* error);

} // namespace tavrel::classroom
