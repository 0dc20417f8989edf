// The program's number formatting: C-like format strings (%d %s %f %g, width and precision),
// with the general format's capital E and three-digit exponents, and a decimal separator chosen
// by the caller. Plain C++, no Qt: the caller takes the separator from the user's locale.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tavrel::text {

// One argument of Format. Integers, reals and strings; a float is widened exactly to double,
// so its representation error shows with enough digits (12.7f with "%g" -> 12.6999998092651).
class FormatArg {
public:
    enum class Kind { Int, Real, Str };
    FormatArg(int v) : kind_(Kind::Int), i_(v) {}
    FormatArg(long v) : kind_(Kind::Int), i_(v) {}
    FormatArg(long long v) : kind_(Kind::Int), i_(v) {}
    FormatArg(unsigned v) : kind_(Kind::Int), i_(v) {}
    FormatArg(float v) : kind_(Kind::Real), d_(static_cast<double>(v)) {}
    FormatArg(double v) : kind_(Kind::Real), d_(v) {}
    FormatArg(const char* v) : kind_(Kind::Str), s_(v ? v : "") {}
    FormatArg(std::string_view v) : kind_(Kind::Str), s_(v) {}
    FormatArg(const std::string& v) : kind_(Kind::Str), s_(v) {}

    Kind kind() const { return kind_; }
    long long asInt() const;
    double asReal() const;
    std::string_view asStr() const { return s_; }

private:
    Kind kind_;
    long long i_ = 0;
    double d_ = 0.0;
    std::string_view s_;
};

// Formats like C's printf with these differences: %g uses precision 15 when none is given,
// writes "E", no plus sign and at least three exponent digits (1E-006, 1.235E004); every real
// uses `decimalSeparator`. Supported: flags '-' (left align) and '0' (zero pad), width,
// precision, conversions d i u s f e g (and capitals), and "%%". Missing arguments format as
// 0 or an empty string; extra ones are ignored.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args,
                   char decimalSeparator = '.');

// The general format on its own: "%.<precision>g" (precision <= 0 means 15), with the format
// strings' three-digit exponents (marker texts, the chart's copied data).
std::string FormatGeneral(double value, int precision = 15, char decimalSeparator = '.');

// How FormatSignificant writes a number.
enum class TNumberStyle {
    // The program's own: exponents "1E-8", "2.5E12" (capital E, a minus sign only, no leading
    // zeros); a value exactly half way between two of the digits asked for rounds to the even one
    // (123456.5 to 6 digits: "123456"). Response and protocol tables and summaries, every page.
    Program,
    // Exponents "1e-08", "2.5e+12" (a sign and at least two digits); half way rounds away from
    // zero ("123457"). The class marks file, as it has always been written.
    Marks,
};

// The program's number: `value` to `digits` significant digits (1 to 17), trailing zeros
// dropped, in fixed notation from 1E-4 up to below 10^digits and with an exponent outside that,
// as %g chooses; `decimalSeparator` in place of the point. Zero has no sign ("0", never "-0");
// not-a-number and the infinities are written "nan", "inf" and "-inf" (with a sign where the NaN
// has one).
std::string FormatSignificant(double value, int digits, char decimalSeparator = '.',
                              TNumberStyle style = TNumberStyle::Program);

// A single-precision value as the user typed it: the fewest significant digits that read back
// to the same float (12.7f -> "12.7", not "12.6999998092651"), laid out like "%<width>g"
// (fixed notation from 0.0001 up to below 1E015, otherwise "1.5E-007"), padded on the left with
// spaces to `width` characters.
std::string FormatShortest(float value, int width = 0, char decimalSeparator = '.');

} // namespace tavrel::text
