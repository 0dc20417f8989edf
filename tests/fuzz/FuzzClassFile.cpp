// Fuzz entry for class files from outside: the input is a whole .tvclass file. Whatever it
// holds, the reader either refuses it with a reason or returns a class that is within range and
// writes back to bytes that read as the same class.
// Built with TAVREL_FUZZ_CLASS_PAYLOAD (FuzzClassPayload.cpp) the input is the payload instead,
// its first byte choosing the format version (odd: 1), and it is wrapped in a valid header,
// scrambling and checksum: a mutation of a whole file seldom gets past the checksum, this way
// every one reaches the payload's reader.
#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ClassFile.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavrel::classroom;
#ifdef TAVREL_FUZZ_CLASS_PAYLOAD
    if (size == 0)
        return 0;
    const QByteArray payload(reinterpret_cast<const char*>(data) + 1,
                             static_cast<qsizetype>(size - 1));
    const QByteArray bytes =
        ClassFileOfPayload(payload, 0x5eed, (data[0] & 1) ? 1 : ClassFileVersion);
#else
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
#endif
    QString error;
    const auto info = ParseClassFile(bytes, &error);
    if (!info) {
        Require(!error.isEmpty(), "a refusal names its reason");
#ifdef TAVREL_FUZZ_CLASS_PAYLOAD
        Require(!error.contains(QLatin1String("checksum")), "a wrapped payload passes the checksum");
#endif
        return 0;
    }
    Require(!info->Name.isEmpty(), "a class has a name");
    Require(info->Compounds.size() <= static_cast<size_t>(tavrel::model::MaxUnknowns),
            "compounds limited");
    for (const auto& c : info->Compounds)
        Require(std::isfinite(c.EC50Na) && c.EC50Na > 0 && std::isfinite(c.EC50K) && c.EC50K > 0,
                "potencies positive and finite");
    const auto again = ParseClassFile(ClassFileBytes(*info, 5), &error);
    Require(again && *again == *info, "a class read writes back the same");
    // A student's nerve can be derived from whatever was read.
    const auto f = StudentFactors(*info, QStringLiteral("S1"));
    Require(std::isfinite(f.Size) && f.Size > 0, "a nerve of finite size");
    return 0;
}
