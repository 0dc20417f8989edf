/*
 * Converts between the text of a numeric entry box and its float value. Writing formats value
 * times scale with Format. Reading goes from ExtractFloat to ExtractDouble, which takes the first
 * run of number characters and settles the decimal separator; ConvertRun then checks the grammar
 * strictly before FloatFromChars converts it. ValueFromText turns the typed number back into the
 * stored value by dividing by the scale and clamping with ApplyLimits. ReadNumberList applies
 * ExtractDouble to each word of a list.
 */
#include "NumberEntry.h"

#include "CharConv.h"
#include "Format.h"

#include <cmath>

namespace tavrel::text {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Strict conversion of a whole run: optional sign, digits with at most one decimal separator,
// optional exponent with E or e. Anything else (a lone sign, 1.2.3, 5E, +-5) fails.
bool ConvertRun(const std::string& run, char separator, double& result) {
    std::string plain; // the run rewritten with '.' for FloatFromChars
    size_t i = 0;
    // A '+' sign is dropped. mantissaDigits counts digits on both sides of the separator, so ".5"
    // and "5." pass but a lone separator fails.
    if (i < run.size() && (run[i] == '+' || run[i] == '-')) {
        if (run[i] == '-')
            plain += '-';
        ++i;
    }
    int mantissaDigits = 0;
    while (i < run.size() && IsDigit(run[i])) {
        plain += run[i++];
        ++mantissaDigits;
    }
    if (i < run.size() && run[i] == separator) {
        plain += '.';
        ++i;
        while (i < run.size() && IsDigit(run[i])) {
            plain += run[i++];
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    // The exponent needs at least one digit: "5E" and "5E+" fail, while "5E-3" passes.
    if (i < run.size() && (run[i] == 'E' || run[i] == 'e')) {
        plain += 'e';
        ++i;
        if (i < run.size() && (run[i] == '+' || run[i] == '-'))
            plain += run[i++];
        int exponentDigits = 0;
        while (i < run.size() && IsDigit(run[i])) {
            plain += run[i++];
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    // Anything left after the number, as in "1.2.3" or "5-", makes the run fail.
    if (i != run.size())
        return false;
    return FloatFromChars(plain, result);
}

} // namespace

std::string EditText(float value, float scale, std::string_view format, std::string_view units,
                     char decimalSeparator) {
    const double scaled = static_cast<double>(value) * static_cast<double>(scale);
    std::string text = " ";
    text += Format(format, {scaled}, decimalSeparator);
    text += ' ';
    text += units;
    return text;
}

bool ExtractFloat(std::string_view text, float& value, char decimalSeparator) {
    double d = 0.0;
    if (!ExtractDouble(text, d, decimalSeparator))
        return false;
    // A number that does not fit a float counts as unreadable rather than becoming infinite.
    const float f = static_cast<float>(d);
    if (!std::isfinite(f))
        return false;
    value = f;
    return true;
}

bool ExtractDouble(std::string_view text, double& value, char decimalSeparator) {
    if (text.empty())
        return false;
    std::string run;
    bool inRun = false;
    // Only the first run counts, so "12 mV 3" reads 12. Letters E and e also start a run: in "Temp
    // 5" the run is just "e", which has no digits, so the text fails.
    for (char c : text) {
        if (IsNumberChar(c, true)) {
            inRun = true;
            run += c;
        } else if (inRun) {
            break;
        }
    }
    if (run.empty())
        return false;
    // Either separator may be typed: the other one is read as the locale's.
    if (decimalSeparator == '.') {
        for (char& c : run)
            if (c == ',')
                c = '.';
    } else if (decimalSeparator == ',') {
        for (char& c : run)
            if (c == '.')
                c = ',';
    }
    double d = 0.0;
    if (!ConvertRun(run, decimalSeparator, d) || !std::isfinite(d))
        return false;
    value = d;
    return true;
}

std::optional<std::vector<double>> ReadNumberList(std::string_view text, char decimalSeparator) {
    std::vector<double> values;
    const auto between = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' ||
               c == ';';
    };
    for (std::size_t i = 0; i < text.size();) {
        if (between(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !between(text[end]))
            ++end;
        const std::string_view word = text.substr(i, end - i);
        double v = 0.0;
        // Every character of the word must be a number character, or "5ms" would be read as 5 by
        // ExtractDouble's run search.
        for (const char c : word)
            if (!IsNumberChar(c, true))
                return std::nullopt;
        if (!ExtractDouble(word, v, decimalSeparator))
            return std::nullopt;
        values.push_back(v);
        i = end;
    }
    return values;
}

float ApplyLimits(float x, const EditLimits& limits) {
    // Written as !(x >= lo) so that a NaN fails the test and takes the lower limit, or the upper
    // one when only that is set.
    if (limits.loSet && !(x >= limits.lo))
        x = limits.lo;
    if (limits.hiSet && !(x <= limits.hi))
        x = limits.hi;
    return x;
}

float ValueFromText(std::string_view text, float value, float scale, const EditLimits& limits,
                    char decimalSeparator) {
    if (scale == 0.0f)
        return ApplyLimits(value, limits);
    // Starts from the value as the box shows it. ExtractFloat leaves `scaled` untouched when the
    // text has no number, so the old value comes back after the round trip. Example: scale 1000
    // and text "2.5" give 0.0025.
    float scaled = static_cast<float>(static_cast<double>(value) * static_cast<double>(scale));
    ExtractFloat(text, scaled, decimalSeparator);
    return ApplyLimits(static_cast<float>(static_cast<double>(scaled) / static_cast<double>(scale)),
                       limits);
}

} // namespace tavrel::text
