// A student's answers file (ID.csv): rows "student_id,quantity,value", an optional header row
// naming those columns, values quoted where they hold commas; or, as a spreadsheet saves it where
// the comma is the decimal separator, the same with semicolons ("S001;threshold;5,02"). Read with clear errors, each
// naming its line. Plain C++; uses text/.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::student {

struct TAnswer {
    std::string Text;             // as written, unquoted and trimmed (UTF-8)
    std::optional<double> Number; // when the text is a number ("1.5", "2e-8", quoted "1,5")
    int Line = 0;
};

struct TAnswers {
    std::string StudentId;
    std::map<std::string, TAnswer> Values; // by quantity
};

inline constexpr std::size_t MaxAnswersBytes = 64 * 1024;
inline constexpr int MaxAnswerRows = 500;

// What is wrong with an answers file. Each has one English sentence (AnswersFaultText), which
// the window and the scripts translate; those with "%1" and "%2" are filled from the error.
enum class TAnswersFault {
    None,
    TooLarge,
    NotText,
    NotUtf8,
    NoAnswers,
    // Faults of a row, said with its line.
    QuoteNotClosed,
    NotThreeColumns,
    TooManyRows,
    OtherStudent, // %1 the row's ID, %2 the student's
    NoQuantity,
    GivenTwice, // %1 the quantity, %2 the line it was first given on
};

struct TAnswersError {
    TAnswersFault Fault = TAnswersFault::None;
    int Line = 0; // of the row at fault, from 1; 0 for the file as a whole
    std::string
        Given; // OtherStudent: the row's ID (at most 64 characters); GivenTwice: the quantity
    std::string Expected; // OtherStudent: the student's ID
    int FirstLine = 0;    // GivenTwice
};

// The fault's sentence in English, "%1" and "%2" unfilled; empty for None.
const char* AnswersFaultText(TAnswersFault fault);
// "line %1: %2" in English: the form of a row's fault.
const char* AnswersLineText();
// The whole reason in English: "line 3: a is given twice (first on line 1)".
std::string AnswersErrorText(const TAnswersError& error);

// `studentId`: the ID every row must name (the file's own name), in any case; empty accepts the
// first row's. A byte order mark at the start is allowed; the rest must be UTF-8.
std::optional<TAnswers> ParseAnswers(std::string_view bytes, std::string_view studentId,
                                     TAnswersError* error);

// An answer's text as a number: blanks around it ignored, an optional sign, digits with a point
// or a comma, an optional exponent. None for anything else and for a value too large or too
// small to hold.
std::optional<double> AnswerNumber(std::string_view text);

} // namespace tavrel::student
