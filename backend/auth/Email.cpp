/*
 * Reduces a typed address to the one form that stands for it. The text is composed to NFC, each
 * code point is screened and lower-cased, and the result is composed again before its length and
 * its @ sign are checked. A failure at whichever stage gives plain nullopt, so the caller cannot
 * tell which check refused the text.
 */
#include "backend/auth/Email.h"

#include <cstdlib>
#include <memory>

#include <utf8proc.h>

namespace tumbra::backend {

namespace {

constexpr std::size_t kMaxEmailBytes = 254;

// Judges by Unicode general category, so letters, marks, digits, punctuation and symbols pass
// whatever their script. What counts as unassigned depends on the Unicode tables of the linked
// utf8proc.
bool Refused(utf8proc_int32_t codepoint) {
    switch (utf8proc_category(codepoint)) {
    case UTF8PROC_CATEGORY_CC: // controls
    case UTF8PROC_CATEGORY_CF: // format: zero-width and bidirectional marks, soft hyphen, tags
    case UTF8PROC_CATEGORY_CN: // unassigned
    case UTF8PROC_CATEGORY_CO: // private use
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_ZS: // spaces
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
        return true;
    default:
        return false;
    }
}

// NFC of valid UTF-8; nullopt for invalid bytes.
std::optional<std::string> Nfc(std::string_view text) {
    utf8proc_uint8_t* out = nullptr;
    // The length is passed in, so a zero byte does not end the text; it is mapped like the rest
    // and refused later as a control.
    const utf8proc_ssize_t length = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
        &out, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (length < 0) return std::nullopt;
    // utf8proc allocates the result with malloc, so it has to go back through free, also when
    // building the string throws.
    std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(out, &std::free);
    return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(length));
}

} // namespace

std::optional<std::string> NormalizeEmail(std::string_view raw) {
    // Checked before the work, so that a huge text costs nothing.
    if (raw.size() > 4 * kMaxEmailBytes) return std::nullopt;
    std::optional<std::string> composed = Nfc(raw);
    if (!composed) return std::nullopt;
    std::string lowered;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(composed->data());
    utf8proc_ssize_t at = 0;
    const auto size = static_cast<utf8proc_ssize_t>(composed->size());
    while (at < size) {
        utf8proc_int32_t codepoint = 0;
        const utf8proc_ssize_t read = utf8proc_iterate(bytes + at, size - at, &codepoint);
        if (read <= 0 || Refused(codepoint)) return std::nullopt;
        at += read;
        utf8proc_uint8_t encoded[4];
        const utf8proc_ssize_t written = utf8proc_encode_char(utf8proc_tolower(codepoint), encoded);
        lowered.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(written));
    }
    // Lower-casing can leave a sequence that composes further.
    std::optional<std::string> email = Nfc(lowered);
    // Sizes are bytes, not characters, and lower-casing can change them, hence the check on the
    // final text. The shortest that passes is like "a@b".
    if (!email || email->size() < 3 || email->size() > kMaxEmailBytes) return std::nullopt;
    const auto sign = email->find('@');
    // For "a@b@c" the first sign is at 1 and the last at 3, so it is refused.
    if (sign == 0 || sign == std::string::npos || sign != email->rfind('@') || sign + 1 == email->size())
        return std::nullopt;
    return email;
}

} // namespace tumbra::backend
