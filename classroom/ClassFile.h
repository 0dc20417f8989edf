// The class file (.tvclass) the students get: the class's name and seed, its variation and its
// unknown compounds as the model runs them, never their profiles. Binary, versioned, scrambled
// so that it reads as no text, and checksummed; the reader says plainly what is wrong with a
// damaged file. Uses model/, files/, Qt Core.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "Outcome.h"
#include "StudentNerve.h"

namespace tavrel::classroom {

// What a class file holds.
struct TClassInfo {
    QString Name;      // the class's name as the teacher gave it
    uint64_t Seed = 0; // every student's nerve and the unknowns are drawn from it
    model::TClassVariation Variation;
    std::vector<model::TCompound> Compounds; // "Compound X" ... in table order
    bool operator==(const TClassInfo&) const = default;
};

// The layout, all integers little-endian:
//   0  8 bytes  "TVCLASS" and 0x1A
//   8  u16      format version (2)
//  10  u16      0
//  12  u32      salt of the scrambling
//  16  u32      payload length (at most MaxClassPayload)
//  20  payload, scrambled with a keystream from the salt
//  ... u64      XXH64 of every byte before it
// The payload: the name (u16 length, UTF-8), the seed (u64), the variation's CVs (doubles: size,
// sodium, potassium, leak, potency, then capacitance), the count of compounds (u8) and each
// compound (name, EC50s, use-dependence, Kd and recovery time). Version 1 has no capacitance CV:
// such a class reads with 0, so its nerves stay those it was made with.
inline constexpr int ClassFileVersion = 2;
inline constexpr int MaxClassPayload = 64 * 1024;
inline constexpr int MaxClassNameBytes = 200;

// The file's bytes. `salt` varies the scrambling (any value reads back alike).
QByteArray ClassFileBytes(const TClassInfo& info, uint32_t salt);
// A payload wrapped as a class file of `version`: header, scrambling and checksum (for fuzzing the
// payload's reader past the checksum).
QByteArray ClassFileOfPayload(const QByteArray& payload, uint32_t salt,
                              int version = ClassFileVersion);
// Reads a class file's bytes; none with `error` saying what is wrong (not a class file, a newer
// version, damaged, cut short, a value out of range).
std::optional<TClassInfo> ParseClassFile(const QByteArray& bytes, QString* error);

// Whole files, written safely (an earlier file stays whole on failure) and read with a size
// limit; anything but a regular file is refused.
Outcome WriteClassFile(const QString& fileName, const TClassInfo& info);
std::optional<TClassInfo> ReadClassFile(const QString& fileName, QString* error);

// The factors of a student's nerve in this class; the ID's case does not matter.
model::TPreparationFactors StudentFactors(const TClassInfo& info, const QString& studentId);

// IDs ignore ASCII case (model::FoldedStudentId): the form to compare and look IDs up by. Other
// characters, as in a file's name, stay as they are.
QString FoldedId(const QString& id);
bool SameId(const QString& a, const QString& b);

// Reads a small file from outside whole: a regular file of at most maxBytes. None with `error`.
std::optional<QByteArray> ReadSmallFile(const QString& fileName, qint64 maxBytes, QString* error);

} // namespace tavrel::classroom
