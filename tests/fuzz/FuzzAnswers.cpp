// Fuzz entry for students' answers files: the input is a whole ID.csv. The reader either refuses
// it with a reason naming the problem, or returns answers within its limits.
// Built with TAVREL_FUZZ_ANSWER_ROWS (FuzzAnswerRows.cpp) each line of the input becomes a row of
// student S1 ("S1," before it): a whole file mutated seldom names one student in every row, this
// way the rows' quantities, quoting and numbers are reached.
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
#ifdef TAVREL_FUZZ_ANSWER_ROWS
    QByteArray bytes;
    for (const QByteArray& line :
         QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\n'))
        bytes += "S1," + line + '\n';
#else
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
#endif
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
