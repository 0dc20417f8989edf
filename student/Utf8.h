// UTF-8 text as the class pack reads it from outside: whether bytes are well-formed UTF-8, blanks
// trimmed the way the program's Qt side trims them (every Unicode space), and lengths and cuts in
// UTF-16 code units, the units the limits of names and answers were set in. Plain C++.
#pragma once

#include <cstddef>
#include <string_view>

namespace tavrel::student {

// The byte order mark as UTF-8 (U+FEFF).
inline constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// Whether `bytes` are well-formed UTF-8: no stray or missing continuation byte, no overlong form,
// no surrogate, nothing past U+10FFFF. NUL and the noncharacters are well-formed.
bool ValidUtf8(std::string_view bytes);

// Whether a character is a blank that trimming removes: the controls from tab to carriage
// return, U+0085, and every space, line and paragraph separator of Unicode.
bool IsUnicodeSpace(char32_t c);

// `text` (well-formed UTF-8) without the blanks at either end.
std::string_view TrimmedUtf8(std::string_view text);

// The length of well-formed UTF-8 text in UTF-16 code units (two for a character past U+FFFF).
std::size_t Utf16Length(std::string_view text);
// The longest start of `text` (well-formed UTF-8) that is at most `units` UTF-16 code units long
// and ends with a whole character.
std::string_view Utf16Prefix(std::string_view text, std::size_t units);

} // namespace tavrel::student
