// Reading and writing the number of an entry box: the text a box shows for a value, the first
// number typed into a text, a list of numbers typed, clamping to the box's limits. Shared by the
// edit box on screen and the script runner. Plain C++, no Qt; depends on Format.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::text {

// Whether `c` can be part of a number as the program writes one: a digit, a sign, the '.' of the
// decimal point or the E (e) of an exponent. `typed` also takes ',', the decimal comma a user
// may type. The one test for where a number starts and ends, in boxes, scripts and files.
constexpr bool IsNumberChar(char c, bool typed = false) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e' ||
           (typed && c == ',');
}

// Optional lower and upper limits; a limit applies only once it has been set.
struct EditLimits {
    bool loSet = false;
    float lo = -1e30f;
    bool hiSet = false;
    float hi = 1e30f;
};

// The text a box shows: a space, value * scale formatted with `format`, a space, the units.
// The product is formed in double precision.
std::string EditText(float value, float scale, std::string_view format, std::string_view units,
                     char decimalSeparator);

// Reads the first run of number characters (+ , - . digits E e) out of `text` and converts it,
// taking either '.' or ',' as the decimal separator when `decimalSeparator` is one of them.
// On success stores the number in `value` and returns true; on an empty text, an empty run, a
// malformed number or one beyond the single-precision range, leaves `value` alone and returns
// false.
bool ExtractFloat(std::string_view text, float& value, char decimalSeparator);
// The same in double precision, for numbers that are compared with limits as typed (a script's
// 0.02 ms is the limit 0.02, where the float nearest it lies below). Fails beyond the double
// range.
bool ExtractDouble(std::string_view text, double& value, char decimalSeparator);

// The numbers of a list typed into one box ("0.02 0.5; 100", "0,02 1E-7"): words separated by
// white space or semicolons, each wholly one number as ExtractDouble reads it (either decimal
// separator, an optional sign and exponent). None when a word is anything else ("5ms", "two",
// "1.2.3") or lies beyond the double range; an empty list when there is no word.
std::optional<std::vector<double>> ReadNumberList(std::string_view text, char decimalSeparator);

// Clamps `x` into the limits that are set, lower limit first. A NaN takes the limit.
float ApplyLimits(float x, const EditLimits& limits);

// What the box holds after its text is read: `value` (base units) if the text has no readable
// number, otherwise the typed number divided by `scale`; clamped either way. With a zero scale
// the typed number cannot be converted back, so the value is kept.
float ValueFromText(std::string_view text, float value, float scale, const EditLimits& limits,
                    char decimalSeparator);

} // namespace tavrel::text
