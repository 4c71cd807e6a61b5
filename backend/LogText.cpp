/*
 * Walks client text one UTF-8 code point at a time, copying what is valid and printable and
 * escaping the rest.
 */
#include "backend/LogText.h"

#include <cstdio>

#include <utf8proc.h>

namespace tumbra::backend {

std::string LogText(std::string_view text, std::size_t maxBytes) {
    std::string out;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const auto size = static_cast<utf8proc_ssize_t>(text.size());
    utf8proc_ssize_t at = 0;
    // The cap is tested before a piece is added, so the last one may pass it: at 199 of 200 bytes,
    // an escape gives 203, and cut-off input adds three dots.
    while (at < size && out.size() < maxBytes) {
        utf8proc_int32_t codepoint = 0;
        const utf8proc_ssize_t read = utf8proc_iterate(bytes + at, size - at, &codepoint);
        const bool control = read > 0 && (codepoint < 0x20 || (codepoint >= 0x7f && codepoint < 0xa0));
        if (read <= 0 || control) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(bytes[at]));
            out += escaped;
            at += read > 0 ? read : 1;
            continue;
        }
        out.append(text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(read)));
        at += read;
    }
    if (at < size) out += "...";
    return out;
}

} // namespace tumbra::backend
