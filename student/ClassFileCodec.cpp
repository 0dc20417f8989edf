/*
 * Turns a TClassInfo into the bytes of a class file and back, and writes and reads such files
 * whole. Writing puts the fields with the Put helpers, little-endian, each text after a two-byte
 * length. ClassFileOfPayload then scrambles the payload with an XXH64 keystream, frames it with
 * the header and appends a checksum. ParseClassFile reverses this: it checks the magic, version,
 * length and checksum, unscrambles, and reads each field back through a TPayloadReader, checking
 * its range. The field order in ClassFileBytes and in ParseClassFile must stay the same.
 */
#include "ClassFileCodec.h"

#include <cmath>
#include <cstring>
#include <set>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "ClassRules.h"
#include "SafeWrite.h"
#include "Utf8.h"

// The faults' sentences are marked for the translation tools and translated at the edge, with
// the context of the class pack's other texts; without Qt the mark is the text itself.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

namespace tavrel::student {

namespace {

constexpr char kMagic[8] = {'T', 'V', 'C', 'L', 'A', 'S', 'S', 0x1A};
// Magic 8 bytes, version 2, a zero field 2, salt 4 and payload length 4.
constexpr std::size_t kHeaderBytes = 20;
constexpr std::size_t kChecksumBytes = 8;
// Seeds the keystream only; the checksum hashes with seed 0.
constexpr uint64_t kScrambleSeed = 0x7476636c61737321ull; // "tvclass!"

// The keystream: XXH64 of (salt, block number) for each 8 bytes. Scrambling and unscrambling
// are the same operation.
void Scramble(std::string& data, uint32_t salt) {
    const std::size_t size = data.size();
    // Block b's key is the XXH64 of twelve bytes: the salt, then b, both little-endian. Byte i of
    // the block is XORed with the key's byte i, lowest first. A 13-byte payload takes two blocks,
    // the second using only five key bytes.
    for (std::size_t block = 0; block * 8 < size; block++) {
        unsigned char in[12];
        for (int i = 0; i < 4; i++)
            in[i] = static_cast<unsigned char>(salt >> (8 * i));
        const uint64_t b = static_cast<uint64_t>(block);
        for (int i = 0; i < 8; i++)
            in[4 + i] = static_cast<unsigned char>(b >> (8 * i));
        const uint64_t key = XXH64(in, sizeof in, kScrambleSeed);
        for (std::size_t i = 0; i < 8 && block * 8 + i < size; i++)
            data[block * 8 + i] = static_cast<char>(data[block * 8 + i] ^ (key >> (8 * i)));
    }
}

// Writes the low `bytes` bytes of v, lowest first; higher bytes are dropped.
void PutU(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; i++)
        out += static_cast<char>(v >> (8 * i));
}

void PutDouble(std::string& out, double v) {
    // The bit pattern is copied unchanged, so Double reads back exactly the value written.
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    PutU(out, bits, 8);
}

void PutString(std::string& out, std::string_view s) {
    PutU(out, static_cast<uint64_t>(s.size()), 2);
    out += s;
}

// Reads bytes front to back; the first problem sticks.
class TPayloadReader {
public:
    explicit TPayloadReader(std::string_view bytes) : FBytes(bytes) {}
    bool Ok() const { return FFault == TClassFileFault::None; }
    TClassFileFault Fault() const { return FFault; }
    bool AtEnd() const { return FPos == FBytes.size(); }
    // Only the first fault is kept, so the fault reported is the earliest one met in reading
    // order.
    void Fail(TClassFileFault why) {
        if (Ok())
            FFault = why;
    }
    uint64_t U(int bytes) {
        // After any fault each read returns 0 and moves nothing, so a caller can read a run of
        // fields and test Ok once. The subtraction cannot wrap, since FPos never passes the end.
        if (!Ok() || FBytes.size() - FPos < static_cast<std::size_t>(bytes)) {
            Fail(TClassFileFault::CutShort);
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; i++)
            v |= static_cast<uint64_t>(static_cast<unsigned char>(FBytes[FPos + i])) << (8 * i);
        FPos += static_cast<std::size_t>(bytes);
        return v;
    }
    double Double() {
        const uint64_t bits = U(8);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    std::string_view String(std::size_t maxBytes) {
        const auto n = static_cast<std::size_t>(U(2));
        if (!Ok())
            return {};
        // A length running past the end is reported as TextTooLong, not CutShort. The returned
        // view points into the reader's bytes and lives only as long as they do.
        if (n > maxBytes || FBytes.size() - FPos < n) {
            Fail(TClassFileFault::TextTooLong);
            return {};
        }
        const std::string_view s = FBytes.substr(FPos, n);
        FPos += n;
        return s;
    }

private:
    std::string_view FBytes;
    std::size_t FPos = 0;
    TClassFileFault FFault = TClassFileFault::None;
};

bool InRange(double v, double lo, double hi) {
    // NaN and infinities fail; both bounds are inclusive.
    return std::isfinite(v) && v >= lo && v <= hi;
}

// A compound's name: one to three capital letters, and none of the table's own short names.
bool ValidCompoundName(std::string_view name) {
    // The three names listed are refused outright. Only ASCII capitals pass, so 'x' and 'XA1'
    // fail.
    if (name.empty() || name.size() > 3 || name == "TTX" || name == "DAP" || name == "LID")
        return false;
    for (char ch : name)
        if (ch < 'A' || ch > 'Z')
            return false;
    return true;
}

// A class's name as the file holds it: well-formed UTF-8, and nothing that a reader would drop
// (a byte order mark at its start), so that it reads back as it was written.
bool ValidName(std::string_view name) {
    return !name.empty() && ValidUtf8(name) && name.substr(0, Utf8Bom.size()) != Utf8Bom;
}

// At most `bytes` bytes of `text`, ending at a character's end where the text is UTF-8.
std::string_view CutAtCharacter(std::string_view text, std::size_t bytes) {
    // Example: with 200 allowed, say byte 200 continues a two-byte character that starts at byte
    // 199. The cut then steps back to 199 and keeps 199 bytes, dropping the whole character.
    if (text.size() <= bytes)
        return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

uint64_t Checksum(std::string_view bytes) {
    // ClassFileOfPayload hashes the header and the scrambled payload, so the reader checks the
    // checksum before unscrambling.
    return XXH64(bytes.data(), bytes.size(), 0);
}

} // namespace

const char* ClassFileFaultText(TClassFileFault fault) {
    switch (fault) {
    case TClassFileFault::None:
    // Unreadable has no sentence here because ClassFileErrorText gives the reading outcome's
    // reason instead.
    case TClassFileFault::Unreadable:
        break;
    case TClassFileFault::NotAClassFile:
        return QT_TRANSLATE_NOOP("tavrel::classroom", "this is not a class file");
    case TClassFileFault::CutShort:
        return QT_TRANSLATE_NOOP("tavrel::classroom", "the class file is cut short");
    case TClassFileFault::NewerVersion:
        return QT_TRANSLATE_NOOP("tavrel::classroom",
                                 "the class file was made by a newer version of the program");
    case TClassFileFault::UnknownFormat:
        return QT_TRANSLATE_NOOP("tavrel::classroom", "the class file's format is unknown");
    case TClassFileFault::ImpossibleSize:
        return QT_TRANSLATE_NOOP("tavrel::classroom",
                                 "the class file is damaged (its size is impossible)");
    case TClassFileFault::BytesAfterEnd:
        return QT_TRANSLATE_NOOP("tavrel::classroom",
                                 "the class file is damaged (bytes after its end)");
    case TClassFileFault::ChecksumMismatch:
        return QT_TRANSLATE_NOOP("tavrel::classroom",
                                 "the class file is damaged (its checksum does not match)");
    case TClassFileFault::TextTooLong:
        return QT_TRANSLATE_NOOP("tavrel::classroom",
                                 "the class file holds a text that is too long");
    case TClassFileFault::NameNotText:
        return QT_TRANSLATE_NOOP("tavrel::classroom", "the class file's name is not valid text");
    case TClassFileFault::VariationOutOfRange:
        return QT_TRANSLATE_NOOP("tavrel::classroom", "the class file's variation is out of range");
    case TClassFileFault::TooManyCompounds:
        return QT_TRANSLATE_NOOP("tavrel::classroom", "the class file holds too many compounds");
    case TClassFileFault::CompoundNamedWrongly:
        return QT_TRANSLATE_NOOP("tavrel::classroom", "the class file names a compound wrongly");
    case TClassFileFault::CompoundOutOfRange:
        return QT_TRANSLATE_NOOP("tavrel::classroom",
                                 "a compound in the class file is out of range");
    case TClassFileFault::FileTooLarge:
        return QT_TRANSLATE_NOOP("tavrel::classroom", "the file is too large");
    }
    return "";
}

std::string ClassFileErrorText(const TClassFileError& error) {
    if (error.Fault == TClassFileFault::Unreadable)
        return error.Reading.Reason;
    return ClassFileFaultText(error.Fault);
}

std::string ClassFileBytes(const TClassInfo& info, uint32_t salt) {
    std::string payload;
    // The name is cut before writing so that it fits the reader's MaxClassNameBytes limit.
    PutString(payload, CutAtCharacter(info.Name, MaxClassNameBytes));
    PutU(payload, info.Seed, 8);
    const model::TClassVariation& v = info.Variation;
    // The six CVs go out in this order. ParseClassFile fills them through pointers in the same
    // order, reading the last only from version 2 on.
    for (double cv : {v.Size, v.GNa, v.GK, v.Leak, v.Potency, v.Capacitance})
        PutDouble(payload, cv);
    // The count takes one byte; the reader refuses more than MaxUnknowns.
    PutU(payload, info.Compounds.size(), 1);
    for (const model::TCompound& c : info.Compounds) {
        PutString(payload, c.Name);
        PutDouble(payload, c.EC50Na);
        PutDouble(payload, c.EC50K);
        PutU(payload, c.UseDependent ? 1 : 0, 1);
        PutDouble(payload, c.KdInactivated);
        PutDouble(payload, c.RecoveryTauS);
    }
    return ClassFileOfPayload(payload, salt);
}

std::string ClassFileBytes(const TClassInfo& info) {
    // The salt is the low 32 bits of a hash of the seed, so equal seeds give equal bytes.
    return ClassFileBytes(info, static_cast<uint32_t>(model::StudentHash(info.Seed, "salt", 0)));
}

std::string ClassFileOfPayload(std::string_view plain, uint32_t salt, int version) {
    std::string payload(plain);
    Scramble(payload, salt);
    std::string out(kMagic, 8);
    PutU(out, static_cast<uint64_t>(version), 2);
    // The field after the version is written as zero; the reader skips it without checking.
    PutU(out, 0, 2);
    PutU(out, salt, 4);
    PutU(out, static_cast<uint64_t>(payload.size()), 4);
    out += payload;
    PutU(out, Checksum(out), 8);
    return out;
}

std::optional<TClassInfo> ParseClassFile(std::string_view bytes, TClassFileFault* fault) {
    auto fail = [fault](TClassFileFault why) -> std::optional<TClassInfo> {
        if (fault)
            *fault = why;
        return std::nullopt;
    };
    // A file under 8 bytes cannot show the magic, so it counts as not a class file rather than as
    // cut short. Past the magic, anything under 28 bytes (header plus checksum) is cut short.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 8) != 0)
        return fail(TClassFileFault::NotAClassFile);
    if (bytes.size() < kHeaderBytes + kChecksumBytes)
        return fail(TClassFileFault::CutShort);
    // The header is read through a TPayloadReader over the whole file. At least 28 bytes are
    // present, so these reads cannot fail.
    TPayloadReader header(bytes);
    header.U(8);
    const auto version = static_cast<int>(header.U(2));
    header.U(2);
    const auto salt = static_cast<uint32_t>(header.U(4));
    const auto length = static_cast<std::size_t>(header.U(4));
    // Version 0 is UnknownFormat; anything above ClassFileVersion is NewerVersion.
    if (version < 1 || version > ClassFileVersion)
        return fail(version > ClassFileVersion ? TClassFileFault::NewerVersion
                                               : TClassFileFault::UnknownFormat);
    // The declared length is checked before the file's size, so an impossible length is reported
    // as ImpossibleSize rather than CutShort. Example: length 100 needs exactly 128 bytes; 127
    // bytes is cut short, and 129 has bytes after its end.
    if (length > static_cast<std::size_t>(MaxClassPayload))
        return fail(TClassFileFault::ImpossibleSize);
    if (bytes.size() < kHeaderBytes + length + kChecksumBytes)
        return fail(TClassFileFault::CutShort);
    if (bytes.size() > kHeaderBytes + length + kChecksumBytes)
        return fail(TClassFileFault::BytesAfterEnd);
    uint64_t stored = 0;
    // The stored checksum is the 8 bytes right after the payload, read little-endian.
    for (std::size_t i = 0; i < 8; i++)
        stored |=
            static_cast<uint64_t>(static_cast<unsigned char>(bytes[kHeaderBytes + length + i]))
            << (8 * i);
    if (stored != Checksum(bytes.substr(0, kHeaderBytes + length)))
        return fail(TClassFileFault::ChecksumMismatch);

    std::string payload(bytes.substr(kHeaderBytes, length));
    // Scramble with the same salt restores the plain payload.
    Scramble(payload, salt);
    TPayloadReader r(payload);
    TClassInfo info;
    const std::string_view name = r.String(MaxClassNameBytes);
    // The name is copied, so info.Name stays valid after the payload string is gone. It is judged
    // only after a good read.
    info.Name = name;
    if (r.Ok() && !ValidName(name))
        r.Fail(TClassFileFault::NameNotText);
    info.Seed = r.U(8);
    model::TClassVariation& v = info.Variation;
    // A version 1 file holds five CVs, so capacitance must start at 0 because no value is read
    // into it.
    v.Capacitance = 0;
    std::vector<double*> cvs = {&v.Size, &v.GNa, &v.GK, &v.Leak, &v.Potency};
    if (version >= 2)
        cvs.push_back(&v.Capacitance);
    for (double* cv : cvs) {
        *cv = r.Double();
        // Each CV must lie within 0 to 0.5 inclusive.
        if (r.Ok() && !InRange(*cv, 0, 0.5))
            r.Fail(TClassFileFault::VariationOutOfRange);
    }
    const auto count = static_cast<int>(r.U(1));
    // With too many compounds the reader is no longer Ok, so the loop below reads none of them.
    if (r.Ok() && count > MaxUnknowns)
        r.Fail(TClassFileFault::TooManyCompounds);
    // Views into the payload string, which outlives the loop; used to refuse a name given twice.
    std::set<std::string_view> names;
    for (int i = 0; i < count && r.Ok(); i++) {
        model::TCompound c;
        const std::string_view cname = r.String(8);
        c.Name = cname;
        c.EC50Na = r.Double();
        c.EC50K = r.Double();
        const uint64_t ud = r.U(1);
        c.UseDependent = ud == 1;
        c.KdInactivated = r.Double();
        c.RecoveryTauS = r.Double();
        // Every field is read before any is judged, and a read failure ends the loop with the
        // reader's fault.
        if (!r.Ok())
            break;
        // A name must be valid and new. The use-dependence byte must be 0 or 1. The EC50s and Kd
        // must lie within 1e-15 to 1000, and the recovery time within 0 to 1000.
        if (!ValidCompoundName(cname) || names.count(cname))
            r.Fail(TClassFileFault::CompoundNamedWrongly);
        else if (ud > 1 || !InRange(c.EC50Na, 1e-15, 1000) || !InRange(c.EC50K, 1e-15, 1000) ||
                 !InRange(c.KdInactivated, 1e-15, 1000) || !InRange(c.RecoveryTauS, 0, 1000))
            r.Fail(TClassFileFault::CompoundOutOfRange);
        // A compound is kept even after a fault. The loop then stops at its test, and the parse
        // returns none.
        names.insert(cname);
        info.Compounds.push_back(std::move(c));
    }
    // Bytes left in the payload after the last compound fail the file, just as bytes after the
    // checksum do.
    if (r.Ok() && !r.AtEnd())
        r.Fail(TClassFileFault::BytesAfterEnd);
    if (!r.Ok())
        return fail(r.Fault());
    return info;
}

Outcome WriteClassFile(const std::filesystem::path& file, const TClassInfo& info) {
    const std::string bytes = ClassFileBytes(info);
    return files::WriteFileSafely(file, bytes.data(), bytes.size());
}

std::optional<TClassInfo> ReadClassFile(const std::filesystem::path& file, TClassFileError* error) {
    // The limit is MaxClassFileBytes, the largest size a valid class file can have.
    const files::TSmallFile read = files::ReadSmallFile(file, MaxClassFileBytes);
    TClassFileError why;
    std::optional<TClassInfo> info;
    // When reading fails, its outcome is kept whole in Reading, so ClassFileErrorText can give its
    // reason.
    if (!read.Read) {
        why.Fault = TClassFileFault::Unreadable;
        why.Reading = read.Read;
    } else if (read.TooLarge) {
        why.Fault = TClassFileFault::FileTooLarge;
    } else {
        info = ParseClassFile(read.Bytes, &why.Fault);
    }
    // `error` is written only on failure; on success it is left as it was.
    if (!info && error)
        *error = why;
    return info;
}

} // namespace tavrel::student
