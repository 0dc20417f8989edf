// Experiment files: the key-value header helpers (unit Shared) and the experiment file reader
// and writer. Plain C++ on top of text/; no Qt, so files can be tested and scripted alone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tavrel::files {

// Header text is held as bytes, one byte per character (Latin-1). These convert at the edge:
// writing keeps the low 8 bits of each UTF-16 unit, so a character above U+00FF loses its high
// bits; reading maps each byte to the character of the same code.
std::string Latin1FromUtf16(std::u16string_view s);
std::u16string Utf16FromLatin1(std::string_view s);
// The same for UTF-8 text: the low 8 bits of each UTF-16 unit the text has (a byte that is no
// part of a UTF-8 character counts as U+FFFD), and Latin-1 bytes as UTF-8.
std::string Latin1FromUtf8(std::string_view s);
std::string Utf8FromLatin1(std::string_view s);

// Called when a piece of text does not fit into a header; the window shows " Array Full ".
using ArrayFullWarning = std::function<void()>;

// The warning's text, exactly as shown.
inline constexpr std::string_view kArrayFullText = " Array Full ";

// Appends S after the text in Buf (the text ends at the first NUL; Size is the usable size).
// Writes only if i + length(S) < Size, i being the index of that NUL; otherwise writes nothing
// and calls `warn` (if set). Never writes a terminator: the caller fills Buf with NULs first.
void CopyStringToArray(char* Buf, int Size, std::string_view S, const ArrayFullWarning& warn);

// Append "Keyword" "Value" CR LF as three pieces, each tested on its own, so a full header can
// cut a line and warn up to three times. Keyword includes its '='.
void AppendInt(char* Buf, int Size, std::string_view Keyword, int32_t Value,
               const ArrayFullWarning& warn);
void AppendStr(char* Buf, int Size, std::string_view Keyword, std::string_view Value,
               const ArrayFullWarning& warn);

// Value := text after the first occurrence of Keyword up to the CR (or Size), else empty.
// Case-sensitive, anywhere in Buf, and the search does not back up after a failed partial
// match (so "NPOINTS=" is not found in "NNPOINTS="). Returns whether Keyword was found, which
// tells an empty value from a missing line.
bool FindKeyword(const char* Buf, int Size, std::string_view Keyword, std::string& Value);

// Replace Value only when the keyword is found with a non-empty text after it.
void ReadInt(const char* Buf, int Size, std::string_view Keyword, int32_t& Value);
void ReadStr(const char* Buf, int Size, std::string_view Keyword, std::string& Value);

// The integer in S: the first run of + - . 0-9 E e, converted as an optional sign and decimal
// digits within 32 bits; 1 when that run is not such a number (1.5, 2E3, 12-3, empty, too big).
int32_t ExtractInt(std::string_view S);

} // namespace tavrel::files
