// The recording's trailer: what the 8192-byte header has no room for (the stimulus log, the bath
// changes, every marker, the journal that replays the recording), stored after the samples as
// tagged, versioned, checksummed sections. Plain C++ and xxHash (header-only); no Qt.
//
// Layout, all numbers little-endian, at offset 8192 + 2 x NPOINTS, running to the end of file:
//   "TVLTRAIL"          8 bytes, the trailer's mark
//   version             u32, 1
//   binding             u64, XXH64 of the header block and the samples before the trailer
//   section count       u32
//   sections            each: tag (4 ASCII bytes), version u32, length u32, `length` bytes
//   checksum            u64, XXH64 of every trailer byte before it
// A reader of header and samples reads 2 x NPOINTS bytes after the header and stops there, so
// it never sees the trailer. A section of an unknown tag (or of a newer version of a known one)
// is skipped; new kinds of content get a new tag, never a change to an existing one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::files {

inline constexpr std::string_view kTrailerMark = "TVLTRAIL";
inline constexpr uint32_t kTrailerVersion = 1;

// One section: its four-letter tag, its version and its bytes.
struct TTrailerSection {
    std::string Tag; // four ASCII bytes
    uint32_t Version = 1;
    std::string Bytes;
    bool operator==(const TTrailerSection&) const = default;
};

// Little-endian encoding of section contents.
class TBytesOut {
public:
    void U8(uint8_t v) { Bytes.push_back(static_cast<char>(v)); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void U64(uint64_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v);  // bit for bit
    void F64(double v); // bit for bit
    void Str(std::string_view s); // u32 length, then the bytes
    std::string Bytes;
};

// Reads what TBytesOut wrote. A read past the end gives 0 (or "") and sets Failed(), so a
// section that is too short is noticed once, after all its reads.
class TBytesIn {
public:
    explicit TBytesIn(std::string_view bytes) : FBytes(bytes) {}
    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    uint64_t U64();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32();
    double F64();
    std::string Str();
    std::string Raw(size_t n); // n bytes as they are
    // A count of items of at least `minBytes` each: more than the bytes left can hold fails.
    uint32_t Count(size_t minBytes);
    bool Failed() const { return FFailed; }
    bool AtEnd() const { return FAt == FBytes.size(); }

private:
    bool Take(size_t n);
    std::string_view FBytes;
    size_t FAt = 0;
    size_t FTaken = 0; // start of the bytes the last Take gave
    bool FFailed = false;
};

// XXH64 (seed 0) continued over several pieces: the trailer binds itself to the header and the
// samples it was written with.
class TBindingHash {
public:
    TBindingHash();
    ~TBindingHash();
    TBindingHash(const TBindingHash&) = delete;
    TBindingHash& operator=(const TBindingHash&) = delete;
    void Add(const void* data, size_t size);
    uint64_t Value() const;

private:
    void* FState;
};

// The trailer's bytes for `sections`, bound to a header and samples whose hash is `binding`.
std::string BuildTrailer(uint64_t binding, std::span<const TTrailerSection> sections);

// What a trailer read from a file gives: its sections, or why it was not trusted.
struct TTrailerRead {
    bool Present = false;              // bytes followed the samples
    std::vector<TTrailerSection> Sections; // only when trusted
    std::optional<std::string> Problem;    // why the bytes after the samples were ignored
};
// Parses `bytes` (everything after the samples). Empty bytes: no trailer, no problem. Anything
// else must be a whole trailer of a known version whose checksum holds and whose binding equals
// `binding`; otherwise it is ignored and Problem says why.
TTrailerRead ParseTrailer(std::string_view bytes, uint64_t binding);

// The first section with `tag` and a version at most `maxVersion`; none otherwise.
const TTrailerSection* FindSection(std::span<const TTrailerSection> sections,
                                   std::string_view tag, uint32_t maxVersion);

} // namespace tavrel::files
