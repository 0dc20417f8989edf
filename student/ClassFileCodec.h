// The class file (.tvclass) the students get: the class's name and seed, its variation and its
// unknown compounds as the model runs them, never their profiles. Binary, versioned, scrambled
// so that it reads as no text, and checksummed; the reader says plainly what is wrong with a
// damaged file. Plain C++; uses model/ and files/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Outcome.h"
#include "StudentNerve.h"

namespace tavrel::student {

// What a class file holds.
struct TClassInfo {
    std::string Name;  // the class's name as the teacher gave it, UTF-8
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
// A whole class file at most.
inline constexpr std::size_t MaxClassFileBytes = 20 + MaxClassPayload + 8;

// What is wrong with a class file. Each has one English sentence (ClassFileFaultText) that the
// window and the scripts translate.
enum class TClassFileFault {
    None,
    NotAClassFile,
    CutShort,
    NewerVersion,
    UnknownFormat,
    ImpossibleSize,
    BytesAfterEnd,
    ChecksumMismatch,
    TextTooLong,
    NameNotText,
    VariationOutOfRange,
    TooManyCompounds,
    CompoundNamedWrongly,
    CompoundOutOfRange,
    // Reading the file (ReadClassFile): too large to be a class file, or not read at all.
    FileTooLarge,
    Unreadable,
};

// The fault in English ("the class file is cut short"); empty for None and Unreadable, whose
// reason is the outcome of reading.
const char* ClassFileFaultText(TClassFileFault fault);

// Why a class file could not be read: its fault, and for Unreadable the outcome of reading.
struct TClassFileError {
    TClassFileFault Fault = TClassFileFault::None;
    Outcome Reading;
};
// The reason in English.
std::string ClassFileErrorText(const TClassFileError& error);

// The file's bytes. `salt` varies the scrambling (any value reads back alike). A name longer than
// MaxClassNameBytes is cut there, at a character's end.
std::string ClassFileBytes(const TClassInfo& info, uint32_t salt);
// The bytes with the salt the class's seed gives: the same class gives the same bytes every
// time (the file written, and the copy a session's recordings carry).
std::string ClassFileBytes(const TClassInfo& info);
// A payload wrapped as a class file of `version`: header, scrambling and checksum (for fuzzing the
// payload's reader past the checksum).
std::string ClassFileOfPayload(std::string_view payload, uint32_t salt,
                               int version = ClassFileVersion);
// Reads a class file's bytes; none with `fault` saying what is wrong (not a class file, a newer
// version, damaged, cut short, a value out of range).
std::optional<TClassInfo> ParseClassFile(std::string_view bytes, TClassFileFault* fault);

// Whole files, written safely (an earlier file stays whole on failure) and read with a size
// limit; anything but a regular file is refused.
Outcome WriteClassFile(const std::filesystem::path& file, const TClassInfo& info);
std::optional<TClassInfo> ReadClassFile(const std::filesystem::path& file, TClassFileError* error);

} // namespace tavrel::student
