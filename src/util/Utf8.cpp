/*
 * Walks UTF-8 text one code point at a time on top of utf8proc. Decode is the step the scanning
 * functions share: each keeps a byte index, moves it on by the length Decode returns, and picks
 * its own answer to a bad byte, which ToLower copies, Length counts and IsValid rejects. ToLower
 * also writes its result back through Append.
 */
#include "util/Utf8.h"

#include <utf8proc.h>

namespace Korvel::Utf8 {

// Needs at <= text.size(), since the remaining length is a subtraction. At the end of the text
// nothing is left to read, so the result is -1; codePoint is written only on success.
int Decode(std::string_view text, size_t at, char32_t& codePoint) {
    utf8proc_int32_t cp = 0;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                              static_cast<utf8proc_ssize_t>(text.size() - at), &cp);
    if (n <= 0) return -1;
    codePoint = static_cast<char32_t>(cp);
    return static_cast<int>(n);
}

// Four bytes hold the longest UTF-8 form. A value past U+10FFFF encodes to length 0, so nothing is
// added.
void Append(std::string& out, char32_t codePoint) {
    utf8proc_uint8_t buf[4];
    auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(codePoint), buf);
    out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

std::string ToLower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
            ++i;
            continue;
        }
        char32_t cp = 0;
        int n = Decode(text, i, cp);
        if (n < 0) {
            out.push_back(text[i]);
            ++i;
            continue;
        }
        // The lower-case form may differ in byte length, so i moves by the length read, not the
        // length written.
        Append(out, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(cp))));
        i += static_cast<size_t>(n);
    }
    return out;
}

// '_' is connector punctuation and passes; '-' and a space fall to the default.
bool IsWordChar(char32_t codePoint) {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(codePoint))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_PC:
        return true;
    default:
        return false;
    }
}

bool IsValid(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        int n = Decode(text, i, cp);
        if (n < 0) return false;
        i += static_cast<size_t>(n);
    }
    return true;
}

size_t Length(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        char32_t cp = 0;
        int n = Decode(text, i, cp);
        // Stepping one byte past a bad one keeps the loop moving: "a", 0xFF, "é" takes steps of 1,
        // 1 and 2 bytes and counts 3.
        i += n < 0 ? 1 : static_cast<size_t>(n);
    }
    return count;
}

} // namespace Korvel::Utf8
