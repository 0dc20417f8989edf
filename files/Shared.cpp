/*
 * Converts header text between UTF-16 or UTF-8 and one-byte-per-character storage, and writes and
 * reads the key-value header text. AppendInt and AppendStr add "Keyword Value CR LF" to a fixed
 * buffer through CopyStringToArray, which finds the end of the text at the first NUL and never
 * writes one, so the buffer must be NUL-filled before the first append. FindKeyword returns the
 * text after a keyword up to the next CR. ReadInt (through ExtractInt) and ReadStr apply that text
 * only when it is non-empty.
 */
#include "Shared.h"

#include "NumberEntry.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace tavrel::files {

std::string Latin1FromUtf16(std::u16string_view s) {
    std::string out(s.size(), '\0');
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<char>(static_cast<unsigned char>(s[i] & 0xFF));
    return out;
}

std::u16string Utf16FromLatin1(std::string_view s) {
    std::u16string out(s.size(), u'\0');
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(s[i]));
    return out;
}

std::string Latin1FromUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    const auto byte = [&s](size_t i) { return static_cast<unsigned char>(s[i]); };
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = byte(i);
        // The length of the character and its first bits; 0 for a byte that cannot start one.
        const size_t length = b < 0x80 ? 1 : b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3
                              : b >= 0xF0 && b < 0xF5 ? 4 : 0;
        char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
        size_t k = 1;
        // Stops at the first byte that is not a continuation, so k counts the bytes really
        // consumed. For C3 A9: c = (0x03 << 6) | 0x29 = 0xE9.
        for (; length > 1 && k < length && i + k < s.size() && (byte(i + k) & 0xC0) == 0x80; ++k)
            c = (c << 6) | (byte(i + k) & 0x3F);
        // Rejects overlong three- and four-byte forms, surrogate code points and values above
        // U+10FFFF, as well as short sequences.
        const bool whole = length > 0 && k == length &&
                           !(length == 3 && (c < 0x800 || (c >= 0xD800 && c < 0xE000))) &&
                           !(length == 4 && (c < 0x10000 || c > 0x10FFFF));
        if (!whole) {
            out += static_cast<char>(0xFD);
            // Skips every byte consumed so far, so a cut-short sequence yields a single 0xFD. A
            // stray continuation byte or an invalid lead byte skips just one byte.
            i += std::max<size_t>(1, length > 1 ? k : 1);
            continue;
        }
        // Above U+FFFF, the low bytes of both surrogate units are written. Example: U+1F600 gives
        // v = 0xF600, units D83D and DE00, so the bytes 0x3D and 0x00.
        if (c >= 0x10000) {
            const char32_t v = c - 0x10000;
            out += static_cast<char>((0xD800 + (v >> 10)) & 0xFF);
            out += static_cast<char>((0xDC00 + (v & 0x3FF)) & 0xFF);
        } else {
            out += static_cast<char>(c & 0xFF);
        }
        i += length;
    }
    return out;
}

std::string Utf8FromLatin1(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
        } else {
            // Example: 0xE9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

void CopyStringToArray(char* Buf, int Size, std::string_view S, const ArrayFullWarning& warn) {
    // The scan is bounded by Size, so a buffer with no NUL gives i = Size and nothing fits.
    int i = 0;
    while (i < Size && Buf[i] != '\0')
        ++i;
    // Strict: a piece whose last byte would land at Size - 1 is refused.
    if (static_cast<long long>(i) + static_cast<long long>(S.size()) < Size) {
        if (!S.empty())
            std::memcpy(Buf + i, S.data(), S.size());
    } else if (warn) {
        warn();
    }
}

void AppendInt(char* Buf, int Size, std::string_view Keyword, int32_t Value,
               const ArrayFullWarning& warn) {
    // 16 bytes hold the longest int32 text, "-2147483648" (11 characters), so to_chars cannot fail
    // here.
    char digits[16];
    const auto r = std::to_chars(digits, digits + sizeof digits, Value);
    AppendStr(Buf, Size, Keyword, std::string_view(digits, static_cast<size_t>(r.ptr - digits)),
              warn);
}

void AppendStr(char* Buf, int Size, std::string_view Keyword, std::string_view Value,
               const ArrayFullWarning& warn) {
    CopyStringToArray(Buf, Size, Keyword, warn);
    CopyStringToArray(Buf, Size, Value, warn);
    CopyStringToArray(Buf, Size, "\r\n", warn);
}

bool FindKeyword(const char* Buf, int Size, std::string_view Keyword, std::string& Value) {
    Value.clear();
    if (Keyword.empty())
        return false;
    int pos = 0;
    size_t j = 0;
    bool found = false;
    while (!found && pos < Size) {
        if (Buf[pos] == Keyword[j]) {
            ++j;
            if (j >= Keyword.size())
                found = true;
        } else {
            // No back-up: the byte that broke the match is not retried as a first character.
            j = 0;
        }
        ++pos;
    }
    if (!found)
        return false;
    // The value runs to the first CR after the keyword, or to Size if there is none. A found
    // keyword with nothing after it gives an empty Value and true.
    int end = pos;
    while (end < Size && Buf[end] != '\r')
        ++end;
    Value.assign(Buf + pos, static_cast<size_t>(end - pos));
    return true;
}

void ReadInt(const char* Buf, int Size, std::string_view Keyword, int32_t& Value) {
    std::string s;
    FindKeyword(Buf, Size, Keyword, s);
    if (!s.empty())
        Value = ExtractInt(s);
}

void ReadStr(const char* Buf, int Size, std::string_view Keyword, std::string& Value) {
    std::string s;
    FindKeyword(Buf, Size, Keyword, s);
    if (!s.empty())
        Value = std::move(s);
}

int32_t ExtractInt(std::string_view S) {
    size_t i = 0;
    while (i < S.size() && !text::IsNumberChar(S[i]))
        ++i;
    size_t end = i;
    while (end < S.size() && text::IsNumberChar(S[end]))
        ++end;
    std::string_view run = S.substr(i, end - i);
    // Optional sign, then decimal digits only.
    if (!run.empty() && run.front() == '+')
        run.remove_prefix(1);
    const bool negative = !run.empty() && run.front() == '-';
    std::string_view digits = negative ? run.substr(1) : run;
    if (digits.empty())
        return 1;
    for (char c : digits)
        if (c < '0' || c > '9')
            return 1;
    // Rejects "+-5": the '+' was already stripped, so "-5" would otherwise pass as negative.
    if (S.substr(i, end - i).front() == '+' && negative)
        return 1;
    int64_t v = 0;
    for (char c : digits) {
        v = v * 10 + (c - '0');
        // 2147483648 is allowed here so that INT32_MIN can be read. A positive value of that size
        // is caught below. Stopping early also keeps long digit runs from overflowing int64.
        if (v > 2147483648LL)
            return 1;
    }
    if (negative)
        v = -v;
    if (v > INT32_MAX || v < INT32_MIN)
        return 1;
    return static_cast<int32_t>(v);
}

} // namespace tavrel::files
