/*
 * Reads a student's answers CSV into a map from quantity to answer, and turns any failure into an
 * English sentence. ParseAnswers first checks the file as a whole: its size, that it has no NUL
 * byte, and that it is UTF-8 after an optional byte order mark. It then walks the file line by
 * line. SplitCsv cuts each line into trimmed fields, the first non-blank line fixes the separator,
 * and each row after an optional header must name the same student and a new quantity. A failure
 * fills a TAnswersError, which AnswersErrorText renders with Filled.
 */
#include "AnswersFile.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "CharConv.h"
#include "ClassRules.h"
#include "Utf8.h"

// Marked for the translation tools and translated at the edge (see ClassFileCodec.cpp).
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

namespace tavrel::student {

namespace {

// One CSV line split at `separator` into trimmed fields; false when a quote is left open.
bool SplitCsv(std::string_view line, char separator, std::vector<std::string>& fields) {
    // Cleared because ParseAnswers reuses one vector for every line. A quote may open anywhere in
    // a field, and text after the closing quote joins the same field: 'a"b,c"d' gives the one
    // field 'ab,cd'.
    fields.clear();
    std::string field;
    bool quoted = false;
    auto close = [&] {
        // Trimming comes after unquoting, so blanks inside quotes at a field's ends are dropped
        // too.
        fields.emplace_back(TrimmedUtf8(field));
        field.clear();
    };
    // Byte by byte: the quote and the separator are ASCII, and no byte of a longer UTF-8
    // character is.
    for (std::size_t i = 0; i < line.size(); i++) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                // Inside quotes a doubled quote stands for one quote character, and the second is
                // skipped: '"say ""hi"""' gives 'say "hi"'.
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            close();
        } else {
            field += c;
        }
    }
    // The last field is closed even when the line ends in a separator, so 'a,b,' gives three
    // fields, the last one empty.
    close();
    return !quoted;
}

// `pattern` with "%1" and "%2" replaced by the arguments, in one pass (an argument's own "%2"
// stays as it is).
std::string Filled(std::string_view pattern, std::string_view a1, std::string_view a2 = {}) {
    std::string out;
    // A '%' followed by anything but 1 or 2, or at the very end, is copied as it is. A placeholder
    // may appear any number of times.
    for (std::size_t i = 0; i < pattern.size(); i++) {
        if (pattern[i] == '%' && i + 1 < pattern.size() &&
            (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
            out += pattern[i + 1] == '1' ? a1 : a2;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace

const char* AnswersFaultText(TAnswersFault fault) {
    switch (fault) {
    case TAnswersFault::None:
        break;
    case TAnswersFault::TooLarge:
        return QT_TRANSLATE_NOOP("tavrel::classroom", "the answers file is too large");
    case TAnswersFault::NotText:
        return QT_TRANSLATE_NOOP("tavrel::classroom", "the answers file is not text");
    case TAnswersFault::NotUtf8:
        return QT_TRANSLATE_NOOP("tavrel::classroom", "the answers file is not UTF-8 text");
    case TAnswersFault::NoAnswers:
        return QT_TRANSLATE_NOOP("tavrel::classroom", "the answers file holds no answers");
    case TAnswersFault::QuoteNotClosed:
        return QT_TRANSLATE_NOOP("tavrel::classroom", "a quote is not closed");
    case TAnswersFault::NotThreeColumns:
        return QT_TRANSLATE_NOOP("tavrel::classroom",
                                 "expected three columns: student_id,quantity,value");
    case TAnswersFault::TooManyRows:
        return QT_TRANSLATE_NOOP("tavrel::classroom", "too many rows");
    case TAnswersFault::OtherStudent:
        return QT_TRANSLATE_NOOP("tavrel::classroom", "the row names student %1, not %2");
    case TAnswersFault::NoQuantity:
        return QT_TRANSLATE_NOOP("tavrel::classroom", "the quantity is missing or too long");
    case TAnswersFault::GivenTwice:
        return QT_TRANSLATE_NOOP("tavrel::classroom", "%1 is given twice (first on line %2)");
    }
    // Reached for None and for any value outside the enumeration.
    return "";
}

const char* AnswersLineText() {
    return QT_TRANSLATE_NOOP("tavrel::classroom", "line %1: %2");
}

std::string AnswersErrorText(const TAnswersError& e) {
    const std::string why =
        e.Fault == TAnswersFault::GivenTwice
            ? Filled(AnswersFaultText(e.Fault), e.Given, std::to_string(e.FirstLine))
            : Filled(AnswersFaultText(e.Fault), e.Given, e.Expected);
    return e.Line > 0 ? Filled(AnswersLineText(), std::to_string(e.Line), why) : why;
}

std::optional<double> AnswerNumber(std::string_view text) {
    std::string s(TrimmedUtf8(text));
    std::replace(s.begin(), s.end(), ',', '.'); // a decimal comma, quoted
    // A plus sign as the C library reads one; the reader below takes a minus only.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+')
        s.erase(0, 1);
    // After the sign step, '+2' reads as 2, while '+-2' and '++2' keep both signs. Infinite or NaN
    // results are refused, so any number returned is finite.
    double v = 0;
    if (!text::FloatFromChars(s, v) || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<TAnswers> ParseAnswers(std::string_view bytes, std::string_view studentId,
                                     TAnswersError* error) {
    // The whole error is reset before the fault is set, so nothing from an earlier use survives.
    // Callers that add Given or Expected do so after calling it.
    auto fail = [error](TAnswersFault fault, int line = 0) -> std::optional<TAnswers> {
        if (error) {
            *error = {};
            error->Fault = fault;
            error->Line = line;
        }
        return std::nullopt;
    };
    if (bytes.size() > MaxAnswersBytes)
        return fail(TAnswersFault::TooLarge);
    if (bytes.find('\0') != std::string_view::npos)
        return fail(TAnswersFault::NotText);
    std::string_view text = bytes;
    if (text.substr(0, Utf8Bom.size()) == Utf8Bom)
        text.remove_prefix(Utf8Bom.size());
    if (!ValidUtf8(text))
        return fail(TAnswersFault::NotUtf8);

    TAnswers answers;
    answers.StudentId = studentId;
    std::vector<std::string> f;
    // The separator is the first row's (the header's, where there is one): a comma, or the
    // semicolon a spreadsheet writes where the comma is the decimal separator ("S001;threshold;
    // 5,02"). Decided once, so that a later row cannot read otherwise.
    char separator = 0;
    int rows = 0;
    std::size_t from = 0;
    // The loop runs once past the last newline so that a final line without one is still read.
    // When the text ends in a newline, that extra line is empty and skipped. Empty text gives one
    // empty line and ends in NoAnswers.
    for (int lineNo = 1; from <= text.size(); lineNo++) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(from, end - from);
        from = end + 1;
        if (lineNo == 1 && line.substr(0, Utf8Bom.size()) == Utf8Bom) // a second mark
            line.remove_prefix(Utf8Bom.size());
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Blank lines neither count as rows nor fix the separator.
        if (TrimmedUtf8(line).empty())
            continue;
        // Example: 'S001;threshold;5,02' split at commas gives two fields, 'S001;threshold;5' and
        // '02', and split at semicolons gives three, so the semicolon is chosen. When neither
        // split gives three fields, the comma stays and the check below reports the line.
        if (!separator)
            separator = SplitCsv(line, ',', f) && f.size() == 3 ? ','
                        : SplitCsv(line, ';', f) && f.size() == 3 ? ';'
                                                                  : ',';
        if (!SplitCsv(line, separator, f))
            return fail(TAnswersFault::QuoteNotClosed, lineNo);
        if (f.size() != 3)
            return fail(TAnswersFault::NotThreeColumns, lineNo);
        // Only a line before any counted row can be the header. Its first two fields are compared
        // exactly, case included.
        if (rows == 0 && f[0] == "student_id" && f[1] == "quantity")
            continue; // the header row
        // The count rises before the check, so the 501st data row fails with its own line.
        if (++rows > MaxAnswerRows)
            return fail(TAnswersFault::TooManyRows, lineNo);
        // When no ID is given, the first data row's ID becomes the one each later row must match.
        if (answers.StudentId.empty())
            answers.StudentId = f[0];
        if (!SameStudentId(f[0], answers.StudentId)) { // IDs ignore case
            fail(TAnswersFault::OtherStudent, lineNo);
            if (error) {
                error->Given = Utf16Prefix(f[0], 64);
                error->Expected = answers.StudentId;
            }
            return std::nullopt;
        }
        const std::string& quantity = f[1];
        if (quantity.empty() || Utf16Length(quantity) > 64)
            return fail(TAnswersFault::NoQuantity, lineNo);
        // Quantities are map keys compared byte for byte, so 'Threshold' and 'threshold' are
        // different quantities.
        if (const auto first = answers.Values.find(quantity); first != answers.Values.end()) {
            fail(TAnswersFault::GivenTwice, lineNo);
            if (error) {
                error->Given = quantity;
                error->FirstLine = first->second.Line;
            }
            return std::nullopt;
        }
        TAnswer a;
        // The text is cut with Utf16Prefix at 200 before it is read as a number, so the number
        // comes from the kept text.
        a.Text = Utf16Prefix(f[2], 200);
        a.Number = AnswerNumber(a.Text);
        a.Line = lineNo;
        answers.Values.emplace(quantity, std::move(a));
    }
    // A file holding only blank lines, or only a header, has no rows.
    if (rows == 0)
        return fail(TAnswersFault::NoAnswers);
    return answers;
}

} // namespace tavrel::student
