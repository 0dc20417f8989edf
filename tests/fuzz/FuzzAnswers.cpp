// Fuzz entry for students' answers files: the input is a whole ID.csv. The reader either refuses
// it with a reason naming the problem, or returns answers within its limits.
#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Answers.h"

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
    for (const QString& id : {QString(), QStringLiteral("S1")}) {
        QString error;
        const auto answers = ParseAnswers(bytes, id, &error);
        if (!answers) {
            Require(!error.isEmpty(), "a refusal names its reason");
            continue;
        }
        Require(!answers->Values.isEmpty(), "answers hold a row");
        Require(answers->Values.size() <= MaxAnswerRows, "rows limited");
        Require(id.isEmpty() || answers->StudentId == id, "every row is the student's");
        for (const TAnswer& a : answers->Values)
            Require(!a.Number || std::isfinite(*a.Number), "numbers finite");
    }
    return 0;
}
