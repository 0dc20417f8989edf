#include "Utf8.h"

namespace tavrel::student {

namespace {

// The length of the sequence a lead byte starts (0 for a byte that cannot start one).
int SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0; // a continuation byte, an overlong lead (C0, C1) or past U+10FFFF (F5 ...)
}

// The character at `at` of well-formed text, and its length in bytes.
char32_t Decode(std::string_view s, std::size_t at, int& length) {
    const auto lead = static_cast<unsigned char>(s[at]);
    length = SequenceLength(lead);
    if (length <= 1) {
        length = 1;
        return lead;
    }
    char32_t c = lead & (0x7F >> length);
    for (int k = 1; k < length && at + static_cast<std::size_t>(k) < s.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[at + static_cast<std::size_t>(k)]) & 0x3F);
    return c;
}

// The start of the character that ends just before `end` (well-formed text).
std::size_t PreviousStart(std::string_view s, std::size_t end) {
    std::size_t at = end - 1;
    while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

} // namespace

bool ValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const int length = SequenceLength(lead);
        if (length == 0 || s.size() - i < static_cast<std::size_t>(length))
            return false;
        for (int k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80)
                return false;
        if (length >= 3) {
            // The second byte's range rules out overlong forms, surrogates and values past
            // U+10FFFF.
            const auto second = static_cast<unsigned char>(s[i + 1]);
            if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
                (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
                return false;
        }
        i += static_cast<std::size_t>(length);
    }
    return true;
}

bool IsUnicodeSpace(char32_t c) {
    if (c == 0x20 || (c >= 0x09 && c <= 0x0D))
        return true;
    if (c < 0x80)
        return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view TrimmedUtf8(std::string_view s) {
    std::size_t from = 0;
    while (from < s.size()) {
        int length = 0;
        if (!IsUnicodeSpace(Decode(s, from, length)))
            break;
        from += static_cast<std::size_t>(length);
    }
    std::size_t to = s.size();
    while (to > from) {
        const std::size_t start = PreviousStart(s, to);
        int length = 0;
        if (!IsUnicodeSpace(Decode(s, start, length)))
            break;
        to = start;
    }
    return s.substr(from, to - from);
}

std::size_t Utf16Length(std::string_view s) {
    std::size_t units = 0;
    for (char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

std::string_view Utf16Prefix(std::string_view s, std::size_t units) {
    std::size_t at = 0, used = 0;
    while (at < s.size()) {
        int length = 0;
        Decode(s, at, length);
        const std::size_t need = length == 4 ? 2 : 1;
        if (used + need > units)
            break;
        used += need;
        at += static_cast<std::size_t>(length);
    }
    return s.substr(0, at);
}

} // namespace tavrel::student
