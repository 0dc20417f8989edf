/*
 * Turns integers, reals and strings into text the way printf does, but with the program's own
 * exponent layout and a decimal separator the caller chooses. Format scans the format string and
 * packs each directive's flags, width, precision and conversion into a Field. It hands that Field
 * and the next argument to FormatOne, which builds the body through ToChars and FixExponent, swaps
 * in the separator and pads. FormatSignificant and FormatShortest reuse the same helpers for
 * single values. FormatSignificant can also round a value that lies exactly half way away from
 * zero: HalfWay detects the case, and GeneralAwayFromZero then rebuilds the digits by hand.
 */
#include "Format.h"

#include "CharConv.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tavrel::text {

// A real is truncated toward zero (2.9 gives 2, -2.9 gives -2) and a NaN or infinity gives 0. A
// string is read by atoll, so "42abc" gives 42 and "abc" gives 0.
long long FormatArg::asInt() const {
    switch (kind_) {
    case Kind::Int:
        return i_;
    case Kind::Real:
        return std::isfinite(d_) ? static_cast<long long>(d_) : 0;
    case Kind::Str:
        return std::atoll(std::string(s_).c_str());
    }
    return 0;
}

// A string goes through atof, so only its leading number counts, and text without one gives 0.0.
double FormatArg::asReal() const {
    switch (kind_) {
    case Kind::Int:
        return static_cast<double>(i_);
    case Kind::Real:
        return d_;
    case Kind::Str:
        return std::atof(std::string(s_).c_str());
    }
    return 0.0;
}

namespace {

// One parsed directive: Format fills it, and FormatOne and Pad read it. The '#' flag is accepted
// by the parser but has no field here.
struct Field {
    bool leftAlign = false;
    bool zeroPad = false;
    bool plusSign = false;
    bool spaceSign = false;
    int width = 0;
    int precision = -1; // -1: none given
    char conversion = 0;
};

// A NaN gives "NAN" whatever its sign bit, while the infinities keep their sign.
std::string NonFinite(double v) {
    if (std::isnan(v))
        return "NAN";
    return v < 0 ? "-INF" : "INF";
}

// Rewrites a C-style exponent ("e-06", "e+20") as capital E, minus sign only, three digits.
std::string FixExponent(const std::string& s, bool capital) {
    // Worked example: "1.5e-07" splits into mantissa "1.5" and exponent "-07". The sign is taken
    // off and "07" is padded to "007", giving "1.5E-007". A plus sign is dropped, so "1e+20"
    // becomes "1E020". Text without e or E comes back unchanged.
    const auto e = s.find_first_of("eE");
    if (e == std::string::npos)
        return s;
    std::string mantissa = s.substr(0, e);
    std::string exp = s.substr(e + 1);
    bool negative = false;
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
        negative = exp[0] == '-';
        exp.erase(0, 1);
    }
    // Only lengthens the exponent; one already three or more digits long stays as it is.
    while (exp.size() < 3)
        exp.insert(exp.begin(), '0');
    return mantissa + (capital ? "E" : "e") + (negative ? "-" : "") + exp;
}

std::string ToChars(double v, std::chars_format fmt, int precision) {
    return FloatToChars(v, fmt, precision);
}

void SetSeparator(std::string& s, char sep) {
    if (sep == '.')
        return;
    for (char& c : s)
        if (c == '.')
            c = sep;
}

// Width counts bytes, and left alignment wins over zero padding. Zero padding applies only to
// numeric bodies and goes after a leading sign or space, so "-42" in width 6 becomes "-00042".
// Strings and non-finite values get spaces on the left instead.
std::string Pad(std::string body, const Field& field, bool numeric) {
    const int len = static_cast<int>(body.size());
    if (field.width <= len)
        return body;
    const int fill = field.width - len;
    if (field.leftAlign)
        return body + std::string(fill, ' ');
    if (field.zeroPad && numeric) {
        size_t at = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
        body.insert(at, std::string(fill, '0'));
        return body;
    }
    return std::string(fill, ' ') + body;
}

// Uses signbit, so negative values and -0.0 get no prefix, because their text already carries '-'.
// When both flags are set, '+' beats ' '.
std::string SignPrefix(double v, const Field& field) {
    if (std::signbit(v))
        return "";
    if (field.plusSign)
        return "+";
    if (field.spaceSign)
        return " ";
    return "";
}

std::string General(double v, int precision, char sep) {
    if (!std::isfinite(v))
        return NonFinite(v);
    if (precision <= 0)
        precision = 15;
    std::string s = FixExponent(ToChars(v, std::chars_format::general, precision), true);
    SetSeparator(s, sep);
    return s;
}

// Whether `value` lies exactly half way between two numbers of `digits` significant digits: its
// exact decimal digits end in a 5 just after them. A double's first nonzero digit after the
// digits asked for lies at most some 230 places further on, so that many more show every one.
bool HalfWay(double value, int digits) {
    if (!std::isfinite(value))
        return false;
    // Scientific output with precision p has p+1 significant digits, so index `digits` of the
    // collected mantissa is the first digit that rounding would drop.
    const std::string s = ToChars(value, std::chars_format::scientific, digits + 250);
    std::string mantissa;
    for (const char c : s.substr(0, s.find('e')))
        if (c >= '0' && c <= '9')
            mantissa += c;
    // Example: 0.5078125 to 6 digits gives mantissa 5078125 followed only by zeros. Index 6 holds
    // the 5 and nothing nonzero follows, so the value is half way. For 0.50781251 a later nonzero
    // digit makes the answer false.
    const auto half = static_cast<std::size_t>(digits);
    return mantissa.size() > half && mantissa[half] == '5' &&
           mantissa.find_first_not_of('0', half + 1) == std::string::npos;
}

// If the string is all zeros, find_last_not_of returns npos, npos + 1 wraps to 0, and the whole
// string is erased, leaving it empty.
std::string WithoutTrailingZeros(std::string digits) {
    digits.erase(digits.find_last_not_of('0') + 1);
    return digits;
}

// `value`, which lies half way (HalfWay), to `digits` significant digits rounded away from zero,
// laid out as %g lays it out ("1.235e+04", "0.507813").
std::string GeneralAwayFromZero(double value, int digits) {
    // digits + 1 significant digits, the last a 5: exact.
    const std::string s = ToChars(value, std::chars_format::scientific, digits);
    // The caller only gets here after HalfWay has accepted the value, which requires it to be
    // finite, so the conversion has written an exponent after 'e'.
    const auto e = s.find('e');
    int exponent = std::atoi(s.c_str() + e + 1);
    std::string m;
    for (const char c : s.substr(0, e))
        if (c >= '0' && c <= '9')
            m += c;
    // Dropping the final 5 leaves exactly `digits` digits; the loop then adds one in the last
    // place, carrying through nines. For 0.5078125 to 6 digits, "507812" becomes "507813", which
    // prints as "0.507813".
    m.resize(static_cast<std::size_t>(digits));
    int i = digits - 1; // one up in the last place
    while (i >= 0 && m[static_cast<std::size_t>(i)] == '9')
        m[static_cast<std::size_t>(i--)] = '0';
    // Every digit carried out: 999.5 to 3 digits turns "999" into "000", then into "100" with the
    // exponent raised from 2 to 3. That prints as "1e+03".
    if (i < 0) {
        m = "1" + m.substr(1);
        ++exponent;
    } else {
        ++m[static_cast<std::size_t>(i)];
    }
    std::string out = value < 0 ? "-" : "";
    // Chooses the layout the way %g does: scientific when the exponent is below -4 or at least the
    // digit count. The exponent gets a sign and at least two digits, so 12345 to 4 digits gives
    // "1.235e+04".
    if (exponent < -4 || exponent >= digits) {
        out += m[0];
        if (const std::string rest = WithoutTrailingZeros(m.substr(1)); !rest.empty())
            out += "." + rest;
        const int size = exponent < 0 ? -exponent : exponent;
        out +=
            std::string(exponent < 0 ? "e-" : "e+") + (size < 10 ? "0" : "") + std::to_string(size);
    } else if (exponent < 0) {
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') +
               WithoutTrailingZeros(m);
    } else {
        // For exponents 0 to digits-1, the point goes after exponent + 1 digits. 123456.5 to 6
        // digits gives "123457", with no fraction left to show.
        const auto point = static_cast<std::size_t>(exponent + 1);
        out += m.substr(0, point);
        if (const std::string rest = WithoutTrailingZeros(m.substr(point)); !rest.empty())
            out += "." + rest;
    }
    return out;
}

// A null arg, which happens when there are more directives than arguments, formats as 0 or as an
// empty string through the two static defaults. An unknown conversion gives empty text.
std::string FormatOne(const Field& field, const FormatArg* arg, char sep) {
    static const FormatArg zero(0);
    static const FormatArg empty("");
    switch (field.conversion) {
    case 'd':
    case 'i':
    case 'u': {
        const FormatArg& a = arg ? *arg : zero;
        // Integer conversions go through asInt, so a real is truncated and a string is read by
        // atoll. With 'u', a negative value stays negative: -5 prints "-5".
        long long v = a.asInt();
        std::string s = std::to_string(v);
        if (v >= 0)
            s = SignPrefix(0.0, field) + s;
        // As in C, a precision sets the minimum number of digits and turns off zero padding.
        // "%.3d" of 7 gives "007", and Pad gets numeric false, so any extra width is filled with
        // spaces.
        if (field.precision >= 0) {
            size_t at = (s[0] == '-' || s[0] == '+' || s[0] == ' ') ? 1 : 0;
            int digits = static_cast<int>(s.size() - at);
            if (digits < field.precision)
                s.insert(at, std::string(field.precision - digits, '0'));
        }
        return Pad(s, field, field.precision < 0);
    }
    case 's': {
        const FormatArg& a = arg ? *arg : empty;
        std::string s;
        // A real given to %s goes through General with 15 digits, so 1e20 prints "1E020". The
        // precision then cuts the result to that many bytes.
        if (a.kind() == FormatArg::Kind::Str)
            s = std::string(a.asStr());
        else if (a.kind() == FormatArg::Kind::Int)
            s = std::to_string(a.asInt());
        else
            s = General(a.asReal(), 15, sep);
        if (field.precision >= 0 && static_cast<int>(s.size()) > field.precision)
            s.resize(field.precision);
        return Pad(s, field, false);
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': {
        const FormatArg& a = arg ? *arg : zero;
        double v = a.asReal();
        std::string s;
        // NaN and the infinities ignore the sign flags and are never zero-padded: "%08f" of an
        // infinity gives five spaces followed by "INF".
        if (!std::isfinite(v)) {
            s = NonFinite(v);
            Field plain = field;
            plain.zeroPad = false;
            return Pad(s, plain, false);
        }
        const char c = field.conversion;
        if (c == 'f' || c == 'F') {
            s = ToChars(v, std::chars_format::fixed, field.precision < 0 ? 6 : field.precision);
        } else if (c == 'e' || c == 'E') {
            s = FixExponent(ToChars(v, std::chars_format::scientific,
                                    field.precision < 0 ? 6 : field.precision),
                            true);
        } else {
            // For %g, no precision means 15 and an explicit 0 means 1. Because FixExponent is
            // called with true for e as well as g, the lowercase conversions also print a capital
            // E with three exponent digits.
            s = FixExponent(
                ToChars(v, std::chars_format::general,
                        field.precision <= 0 ? (field.precision == 0 ? 1 : 15) : field.precision),
                true);
        }
        SetSeparator(s, sep);
        // The sign prefix goes on after the separator swap, so Pad's zero fill lands between the
        // sign and the digits.
        s = SignPrefix(v, field) + s;
        return Pad(s, field, true);
    }
    default:
        return {};
    }
}

} // namespace

std::string FormatGeneral(double value, int precision, char decimalSeparator) {
    return General(value, precision, decimalSeparator);
}

std::string FormatSignificant(double value, int digits, char decimalSeparator, TNumberStyle style) {
    // Clamps the digit count to 1..17, so 0 becomes 1 and 20 becomes 17.
    digits = digits < 1 ? 1 : digits > 17 ? 17 : digits;
    if (value == 0)
        return "0"; // "-0" would show a sign that is not there
    // "1.5e-07", "nan": half way rounds to even, except in the marks' style.
    std::string s = style == TNumberStyle::Marks && HalfWay(value, digits)
                        ? GeneralAwayFromZero(value, digits)
                        : ToChars(value, std::chars_format::general, digits);
    // A "?" result from the conversion becomes an empty string.
    if (s == "?")
        return {};
    // Program style rewrites the exponent: "1e-08" becomes "1E-8" and "2.5e+12" becomes "2.5E12".
    // If the exponent digits are all zero, a single "0" is kept. Marks style keeps the e layout
    // unchanged.
    if (const auto e = s.find('e'); e != std::string::npos && style == TNumberStyle::Program) {
        const bool negative = s[e + 1] == '-';
        const auto first = s.find_first_not_of("+-0", e + 1);
        s = s.substr(0, e) + (negative ? "E-" : "E") +
            (first == std::string::npos ? std::string("0") : s.substr(first));
    }
    SetSeparator(s, decimalSeparator);
    return s;
}

std::string FormatShortest(float value, int width, char decimalSeparator) {
    Field field;
    field.width = width;
    if (!std::isfinite(value))
        return Pad(NonFinite(value), field, false);
    const std::string sci = ShortestFloatToChars(value); // "-1.27e+01"
    if (sci == "?")
        return Pad("?", field, false);
    // Splits the scientific text into bare digits and an exponent: "-1.27e+01" gives negative,
    // digits "127" and exponent 1.
    const auto e = sci.find('e');
    const bool negative = sci[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    const int exponent = std::atoi(sci.c_str() + e + 1);
    std::string s;
    // Fixed-notation examples: exponent 1 with digits "127" puts the point after two digits,
    // giving "12.7". Exponent -3 with "15" gives "0.0015", and exponent 5 with "12" gives
    // "120000".
    if (exponent >= -4 && exponent < 15) {
        // Fixed notation, as %g chooses it with its default precision of 15.
        const int n = static_cast<int>(digits.size());
        if (exponent < 0)
            s = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        else if (exponent + 1 >= n)
            s = digits + std::string(static_cast<size_t>(exponent + 1 - n), '0');
        else
            s = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                digits.substr(static_cast<size_t>(exponent + 1));
    } else {
        // One digit before the point and an exponent of three digits, so 1.5e-7 gives "1.5E-007".
        s = digits.substr(0, 1);
        if (digits.size() > 1)
            s += "." + digits.substr(1);
        s = FixExponent(s + "e" + std::to_string(exponent), true);
    }
    SetSeparator(s, decimalSeparator);
    // The sign is added before padding so the width counts it. The field sets no zeroPad, so the
    // padding is always spaces.
    return Pad((negative ? "-" : "") + s, field, true);
}

// Walks the format string once: ordinary bytes are copied and "%%" becomes a single '%'. Each
// recognised directive takes the next argument in order, and arguments left over are ignored.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args,
                   char decimalSeparator) {
    std::string out;
    out.reserve(format.size() + 16);
    const FormatArg* next = args.begin();
    const FormatArg* end = args.end();
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        Field field;
        size_t j = i + 1;
        for (; j < format.size(); ++j) {
            char f = format[j];
            if (f == '-')
                field.leftAlign = true;
            else if (f == '0')
                field.zeroPad = true;
            else if (f == '+')
                field.plusSign = true;
            else if (f == ' ')
                field.spaceSign = true;
            else if (f == '#')
                ;
            else
                break;
        }
        // Width and precision are read only as plain digits, never '*'. "%*d" therefore stops at
        // '*', which is no conversion, and the whole text is copied as it stands.
        while (j < format.size() && format[j] >= '0' && format[j] <= '9')
            field.width = field.width * 10 + (format[j++] - '0');
        if (j < format.size() && format[j] == '.') {
            ++j;
            // A '.' with no digits after it means precision 0, as in C.
            field.precision = 0;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9')
                field.precision = field.precision * 10 + (format[j++] - '0');
        }
        while (j < format.size() && std::strchr("hlLqjzt", format[j]))
            ++j;                  // length modifiers carry no meaning here
        if (j >= format.size()) { // a lone '%' at the end is written as it stands
            out.append(format.substr(i));
            break;
        }
        field.conversion = format[j];
        // An unknown conversion is copied through with its flags and width, so "%5x" stays "%5x"
        // and uses up no argument.
        if (!std::strchr("diusfFeEgG", field.conversion)) {
            out.append(format.substr(i, j - i + 1));
            i = j + 1;
            continue;
        }
        const FormatArg* arg = next != end ? next++ : nullptr;
        out += FormatOne(field, arg, decimalSeparator);
        i = j + 1;
    }
    return out;
}

} // namespace tavrel::text
