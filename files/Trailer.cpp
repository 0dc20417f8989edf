/*
 * Encodes and decodes the trailer bytes. TBytesOut appends little-endian fields one byte at a
 * time, and TBytesIn reads them back with a failure flag that stays set once raised. TBindingHash
 * feeds pieces into one XXH64 state. BuildTrailer writes the mark, version, binding and sections,
 * then a checksum over all of it. ParseTrailer checks, in this order, the size and mark, the
 * checksum, the version, the binding and then the sections; any failure clears Sections and
 * records Problem.
 */
#include "Trailer.h"

#include <bit>
#include <cstring>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "Format.h"

namespace tavrel::files {

using text::Format;

// Writing the low byte first makes the encoding independent of the host's byte order.
void TBytesOut::U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
}
void TBytesOut::U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
}
void TBytesOut::U64(uint64_t v) {
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
}
void TBytesOut::F32(float v) {
    U32(std::bit_cast<uint32_t>(v));
}
void TBytesOut::F64(double v) {
    U64(std::bit_cast<uint64_t>(v));
}
void TBytesOut::Str(std::string_view s) {
    U32(static_cast<uint32_t>(s.size()));
    Bytes.append(s);
}

bool TBytesIn::Take(size_t n) {
    // Compared as n > size - FAt, because FAt + n could overflow. Once FFailed is set, every later
    // Take fails too.
    if (FFailed || n > FBytes.size() - FAt) {
        FFailed = true;
        return false;
    }
    FTaken = FAt;
    FAt += n;
    return true;
}
uint8_t TBytesIn::U8() {
    return Take(1) ? static_cast<uint8_t>(FBytes[FTaken]) : 0;
}
uint16_t TBytesIn::U16() {
    // The low part is read in its own statement because the order in which the operands of | are
    // evaluated is unspecified.
    const uint16_t lo = U8();
    return static_cast<uint16_t>(lo | (static_cast<uint16_t>(U8()) << 8));
}
uint32_t TBytesIn::U32() {
    const uint32_t lo = U16();
    return lo | (static_cast<uint32_t>(U16()) << 16);
}
uint64_t TBytesIn::U64() {
    const uint64_t lo = U32();
    return lo | (static_cast<uint64_t>(U32()) << 32);
}
float TBytesIn::F32() {
    return std::bit_cast<float>(U32());
}
double TBytesIn::F64() {
    return std::bit_cast<double>(U64());
}
std::string TBytesIn::Str() {
    return Raw(U32());
}
// A damaged length from Str fails in Take before any string is built.
std::string TBytesIn::Raw(size_t n) {
    if (!Take(n))
        return {};
    return std::string(FBytes.substr(FTaken, n));
}
uint32_t TBytesIn::Count(size_t minBytes) {
    const uint32_t n = U32();
    // Example: with 100 bytes left and minBytes 12, at most 8 items fit. A count of 9 fails and
    // returns 0, so a damaged count cannot drive a long loop.
    if (minBytes > 0 && n > (FBytes.size() - FAt) / minBytes) {
        FFailed = true;
        return 0;
    }
    return n;
}

TBindingHash::TBindingHash() : FState(XXH64_createState()) {
    XXH64_reset(static_cast<XXH64_state_t*>(FState), 0);
}
TBindingHash::~TBindingHash() {
    XXH64_freeState(static_cast<XXH64_state_t*>(FState));
}
void TBindingHash::Add(const void* data, size_t size) {
    if (size > 0)
        XXH64_update(static_cast<XXH64_state_t*>(FState), data, size);
}
uint64_t TBindingHash::Value() const {
    return XXH64_digest(static_cast<const XXH64_state_t*>(FState));
}

std::string BuildTrailer(uint64_t binding, std::span<const TTrailerSection> sections) {
    TBytesOut out;
    out.Bytes.append(kTrailerMark);
    out.U32(kTrailerVersion);
    out.U64(binding);
    out.U32(static_cast<uint32_t>(sections.size()));
    for (const TTrailerSection& s : sections) {
        std::string tag = s.Tag;
        // The tag is padded with spaces or cut to exactly four bytes, for example "LOG" becomes
        // "LOG ".
        tag.resize(4, ' ');
        out.Bytes.append(tag);
        out.U32(s.Version);
        out.U32(static_cast<uint32_t>(s.Bytes.size()));
        out.Bytes.append(s.Bytes);
    }
    // The checksum covers everything from the mark to the last section's bytes.
    out.U64(XXH64(out.Bytes.data(), out.Bytes.size(), 0));
    return std::move(out.Bytes);
}

TTrailerRead ParseTrailer(std::string_view bytes, uint64_t binding) {
    TTrailerRead r;
    if (bytes.empty())
        return r;
    r.Present = true;
    auto ignore = [&r](std::string why) {
        r.Sections.clear();
        r.Problem = std::move(why);
        return r;
    };
    // 32 bytes: the mark (8), version (4), binding (8), count (4) and checksum (8). This is a
    // trailer with no sections.
    const size_t fixed = kTrailerMark.size() + 4 + 8 + 4 + 8;
    if (bytes.size() < fixed || !bytes.starts_with(kTrailerMark))
        return ignore(Format("%d bytes after the samples are not a trailer this program wrote",
                             {static_cast<long long>(bytes.size())}));
    // The checksum is checked before any field is trusted.
    TBytesIn checksum(bytes.substr(bytes.size() - 8));
    if (checksum.U64() != XXH64(bytes.data(), bytes.size() - 8, 0))
        return ignore("the trailer after the samples is damaged (its checksum does not match)");
    // The reader sees only the bytes between the mark and the checksum.
    TBytesIn in(bytes.substr(kTrailerMark.size(), bytes.size() - kTrailerMark.size() - 8));
    const uint32_t version = in.U32();
    if (version != kTrailerVersion)
        return ignore(Format("the trailer after the samples has version %d, which this version "
                             "of the program does not read",
                             {static_cast<long long>(version)}));
    if (in.U64() != binding)
        return ignore("the trailer after the samples was written for other samples or another "
                      "header (the file was changed by another program)");
    // 12 bytes per section at least: the tag, the version and the length.
    const uint32_t count = in.Count(12);
    for (uint32_t i = 0; i < count && !in.Failed(); ++i) {
        TTrailerSection s;
        s.Tag.resize(4);
        for (char& c : s.Tag)
            c = static_cast<char>(in.U8());
        s.Version = in.U32();
        s.Bytes = in.Raw(in.U32());
        r.Sections.push_back(std::move(s));
    }
    // Bytes left over after the counted sections also make the trailer damaged.
    if (in.Failed() || !in.AtEnd())
        return ignore("the trailer after the samples is damaged (its sections do not add up)");
    return r;
}

const TTrailerSection* FindSection(std::span<const TTrailerSection> sections,
                                   std::string_view tag, uint32_t maxVersion) {
    // Sections are searched in stored order, so a later section with the same tag and an
    // acceptable version is never returned.
    for (const TTrailerSection& s : sections)
        if (s.Tag == tag && s.Version <= maxVersion)
            return &s;
    return nullptr;
}

} // namespace tavrel::files
