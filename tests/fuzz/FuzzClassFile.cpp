// Fuzz entry for class files from outside: the input is a whole .tvclass file. Whatever it
// holds, the reader either refuses it with a reason or returns a class that is within range and
// writes back to bytes that read as the same class.
// Built with TAVREL_FUZZ_CLASS_PAYLOAD (FuzzClassPayload.cpp) the input is the payload instead,
// its first byte choosing the format version (odd: 1), and it is wrapped in a valid header,
// scrambling and checksum: a mutation of a whole file seldom gets past the checksum, this way
// every one reaches the payload's reader.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ClassFileCodec.h"
#include "ClassRules.h"
#include "StudentPreparation.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavrel::student;
#ifdef TAVREL_FUZZ_CLASS_PAYLOAD
    if (size == 0)
        return 0;
    const std::string payload(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string bytes =
        ClassFileOfPayload(payload, 0x5eed, (data[0] & 1) ? 1 : ClassFileVersion);
#else
    const std::string bytes(reinterpret_cast<const char*>(data), size);
#endif
    TClassFileFault fault = TClassFileFault::None;
    const auto info = ParseClassFile(bytes, &fault);
    if (!info) {
        Require(fault != TClassFileFault::None && *ClassFileFaultText(fault) != '\0',
                "a refusal names its reason");
#ifdef TAVREL_FUZZ_CLASS_PAYLOAD
        Require(fault != TClassFileFault::ChecksumMismatch,
                "a wrapped payload passes the checksum");
#endif
        return 0;
    }
    Require(!info->Name.empty(), "a class has a name");
    Require(info->Compounds.size() <= static_cast<size_t>(MaxUnknowns), "compounds limited");
    for (const auto& c : info->Compounds)
        Require(std::isfinite(c.EC50Na) && c.EC50Na > 0 && std::isfinite(c.EC50K) && c.EC50K > 0,
                "potencies positive and finite");
    const auto again = ParseClassFile(ClassFileBytes(*info, 5), &fault);
    Require(again && *again == *info, "a class read writes back the same");
    // A student's nerve can be derived from whatever was read.
    const auto f = StudentFactors(*info, "S1");
    Require(std::isfinite(f.Size) && f.Size > 0, "a nerve of finite size");
    return 0;
}
