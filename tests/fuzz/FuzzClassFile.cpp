// Fuzz entry for class files from outside: the input is a whole .tvclass file. Whatever it
// holds, the reader either refuses it with a reason or returns a class that is within range and
// writes back to bytes that read as the same class.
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
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const auto info = ParseClassFile(bytes, &error);
    if (!info) {
        Require(!error.isEmpty(), "a refusal names its reason");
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
