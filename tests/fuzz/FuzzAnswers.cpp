// Fuzz entry for students' answers files: the input is a whole ID.csv. The reader either refuses
// it with a reason naming the problem, or returns answers within its limits.
// Built with TAVREL_FUZZ_ANSWER_ROWS (FuzzAnswerRows.cpp) each line of the input becomes a row of
// student S1 ("S1," before it): a whole file mutated seldom names one student in every row, this
// way the rows' quantities, quoting and numbers are reached.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "AnswersFile.h"
#include "ClassRules.h"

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
    const std::string_view input(reinterpret_cast<const char*>(data), size);
#ifdef TAVREL_FUZZ_ANSWER_ROWS
    std::string bytes;
    for (size_t from = 0; from <= input.size();) {
        size_t end = input.find('\n', from);
        if (end == std::string_view::npos)
            end = input.size();
        bytes += "S1,";
        bytes += input.substr(from, end - from);
        bytes += '\n';
        from = end + 1;
    }
#else
    const std::string bytes(input);
#endif
    for (const std::string& id : {std::string(), std::string("S1")}) {
        TAnswersError error;
        const auto answers = ParseAnswers(bytes, id, &error);
        if (!answers) {
            Require(error.Fault != TAnswersFault::None && !AnswersErrorText(error).empty(),
                    "a refusal names its reason");
            continue;
        }
        Require(!answers->Values.empty(), "answers hold a row");
        Require(answers->Values.size() <= static_cast<size_t>(MaxAnswerRows), "rows limited");
        Require(id.empty() || answers->StudentId == id, "every row is the student's");
        for (const auto& [quantity, a] : answers->Values)
            Require(!a.Number || std::isfinite(*a.Number), "numbers finite");
    }
    return 0;
}
