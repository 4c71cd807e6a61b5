#pragma once
// The Unicode pieces the nickname checks need, on utf8proc: decoding, lower-casing, word characters.
#include <string>
#include <string_view>

namespace Korvel::Utf8 {

// Simple (one code point to one code point) lower case; bytes that are not UTF-8 are kept as they are.
std::string ToLower(std::string_view text);
// Letters of any script, combining marks, decimal digits and connector punctuation.
bool IsWordChar(char32_t codePoint);
// Decodes one code point at text[at]; returns its length in bytes, or -1 when the bytes are not UTF-8.
int Decode(std::string_view text, size_t at, char32_t& codePoint);
void Append(std::string& out, char32_t codePoint);
bool IsValid(std::string_view text);
// Number of code points (invalid bytes count one each).
size_t Length(std::string_view text);

} // namespace Korvel::Utf8
