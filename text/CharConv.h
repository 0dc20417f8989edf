// Floating-point numbers to and from text as std::to_chars and std::from_chars give them: the C
// number format (a point), whatever the locale. Where the C++ library lacks their
// floating-point overloads (libc++ of the WebAssembly toolchain), the same text comes from the
// C library's correctly rounded printf and strtod. Plain C++.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

namespace tavrel::text {

// `value` with `precision` digits as printf's %f (fixed), %e (scientific) or %g (general) writes
// it in the C locale; "?" when it cannot be written.
std::string FloatToChars(double value, std::chars_format format, int precision);
// The shortest scientific text that reads back as `value` ("-1.27e+01"), the nearest of that
// length: std::to_chars(float, scientific) without a precision.
std::string ShortestFloatToChars(float value);
// The whole of `text` (an optional '-', digits with a point, an optional exponent) as a double;
// false when anything is left over or the value is out of range.
bool FloatFromChars(std::string_view text, double& value);

// The C-library versions of the three, built everywhere, so that a test can hold them to the
// C++ library's on a machine that has both.
namespace fallback {
std::string FloatToChars(double value, std::chars_format format, int precision);
std::string ShortestFloatToChars(float value);
bool FloatFromChars(std::string_view text, double& value);
} // namespace fallback

} // namespace tavrel::text
