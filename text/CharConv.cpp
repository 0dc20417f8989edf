#include "CharConv.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// libstdc++ defines this once to_chars and from_chars take floating point (GCC 11); the libc++
// of the WebAssembly toolchain does not. TAVREL_TEXT_C_CHARCONV forces the C library's way.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L && !defined(TAVREL_TEXT_C_CHARCONV)
#define TAVREL_FLOAT_CHARCONV 1
#else
#define TAVREL_FLOAT_CHARCONV 0
#endif

namespace tavrel::text {

namespace {

// Longest text FloatToChars writes: what std::to_chars fits into the formatting's buffer.
constexpr int kMaxChars = 400;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// An optional '-', digits with at most one point (at least one digit), an optional exponent.
bool IsPlainNumber(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-')
        ++i;
    int digits = 0;
    while (i < s.size() && IsDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && IsDigit(s[i]); ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        int exponent = 0;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    return i == s.size();
}

// The C library writes and reads the locale's decimal point; ours is always '.'.
std::string LocalePoint() {
    const char* point = std::localeconv()->decimal_point;
    return point && *point ? point : ".";
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
    if (from == to)
        return s;
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

std::string Printf(const char* conversion, int precision, double value) {
    char buf[kMaxChars + 64];
    const int n = std::snprintf(buf, sizeof buf, conversion, precision, value);
    if (n < 0 || n > kMaxChars)
        return "?";
    return Replace(std::string(buf, static_cast<std::size_t>(n)), LocalePoint(), ".");
}

double Strtod(const std::string& text) {
    return std::strtod(Replace(text, ".", LocalePoint()).c_str(), nullptr);
}

bool ReadsBackAs(const std::string& text, float value) {
    return std::strtof(Replace(text, ".", LocalePoint()).c_str(), nullptr) == value;
}

// "d.ddde+XX" one unit of its last digit up (step 1) or down (step -1), in the same form.
std::string Step(const std::string& sci, int step) {
    const bool negative = sci[0] == '-';
    const std::size_t e = sci.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    int exponent = std::atoi(sci.c_str() + e + 1);
    const int n = static_cast<int>(digits.size());
    long long m = std::atoll(digits.c_str()) + step;
    long long lowest = 1;
    for (int i = 1; i < n; ++i)
        lowest *= 10;
    if (m >= lowest * 10) {
        m /= 10;
        ++exponent;
    } else if (m < lowest) {
        m = lowest * 10 - 1;
        --exponent;
    }
    std::string d = std::to_string(m);
    std::string s = negative ? "-" : "";
    s += d.substr(0, 1);
    if (n > 1)
        s += "." + d.substr(1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return s + tail;
}

} // namespace

namespace fallback {

std::string FloatToChars(double value, std::chars_format format, int precision) {
    switch (format) {
    case std::chars_format::fixed:
        return Printf("%.*f", precision, value);
    case std::chars_format::scientific:
        return Printf("%.*e", precision, value);
    default:
        return Printf("%.*g", precision, value);
    }
}

std::string ShortestFloatToChars(float value) {
    if (!std::isfinite(value))
        return "?";
    // Nine significant digits always read back as the float.
    for (int precision = 0; precision < 9; ++precision) {
        const std::string nearest = Printf("%.*e", precision, static_cast<double>(value));
        if (ReadsBackAs(nearest, value))
            return nearest;
        // Beside a power of two the values that read back lie unevenly about the float, so the
        // next decimal of this length beyond the nearest may read back where the nearest does
        // not; then it is the shortest.
        std::string best;
        for (const int step : {-1, 1}) {
            const std::string s = Step(nearest, step);
            if (ReadsBackAs(s, value) &&
                (best.empty() || std::fabs(Strtod(s) - static_cast<double>(value)) <
                                     std::fabs(Strtod(best) - static_cast<double>(value))))
                best = s;
        }
        if (!best.empty())
            return best;
    }
    return Printf("%.*e", 8, static_cast<double>(value));
}

bool FloatFromChars(std::string_view text, double& value) {
    if (!IsPlainNumber(text))
        return false;
    errno = 0;
    const double v = Strtod(std::string(text));
    // Too large, or too small to be anything but zero: out of range, as from_chars says.
    if (errno == ERANGE && (std::isinf(v) || v == 0.0))
        return false;
    value = v;
    return true;
}

} // namespace fallback

#if TAVREL_FLOAT_CHARCONV

std::string FloatToChars(double value, std::chars_format format, int precision) {
    char buf[kMaxChars];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, format, precision);
    if (r.ec != std::errc())
        return "?";
    return std::string(buf, r.ptr);
}

std::string ShortestFloatToChars(float value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (r.ec != std::errc() || !std::isfinite(value))
        return "?";
    return std::string(buf, r.ptr);
}

bool FloatFromChars(std::string_view text, double& value) {
    if (!IsPlainNumber(text))
        return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

#else

std::string FloatToChars(double value, std::chars_format format, int precision) {
    return fallback::FloatToChars(value, format, precision);
}

std::string ShortestFloatToChars(float value) {
    return fallback::ShortestFloatToChars(value);
}

bool FloatFromChars(std::string_view text, double& value) {
    return fallback::FloatFromChars(text, value);
}

#endif

} // namespace tavrel::text
