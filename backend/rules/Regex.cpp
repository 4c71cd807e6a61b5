/*
 * Translates a rule's pattern into POSIX extended syntax, compiles it in the constructor and
 * reuses the compiled form for each search. Compilation drops submatch positions, because a search
 * only answers whether the text matches.
 */
#include "backend/rules/Regex.h"

#include <regex.h>
#include <stdexcept>

namespace tumbra::backend::rules {

struct Regex::Compiled {
    regex_t regex{};
};

namespace {

// A bracket expression cannot be nested in another, so the output for \d depends on where it
// stands: \d+ becomes [0-9]+, while [\d_] becomes [0-9_].
std::string ToPosix(const std::string& pattern) {
    std::string out;
    bool inBracket = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            char next = pattern[++i];
            if (next == 'd')
                out += inBracket ? "0-9" : "[0-9]";
            else if (next == 'D' && !inBracket)
                out += "[^0-9]";
            else {
                // Other escapes pass through whole. Both characters are consumed here, so an
                // escaped \[ does not switch inBracket on.
                out += '\\';
                out += next;
            }
            continue;
        }
        if (c == '[')
            inBracket = true;
        else if (c == ']')
            inBracket = false;
        out += c;
    }
    return out;
}

} // namespace

Regex::Regex(const std::string& pattern, bool ignoreCase)
    : pattern_(pattern), compiled_(std::make_unique<Compiled>()) {
    int flags = REG_EXTENDED | REG_NOSUB | (ignoreCase ? REG_ICASE : 0);
    int rc = regcomp(&compiled_->regex, ToPosix(pattern).c_str(), flags);
    if (rc != 0) {
        char message[256];
        regerror(rc, &compiled_->regex, message, sizeof message);
        regfree(&compiled_->regex);
        compiled_.reset();
        throw std::invalid_argument("bad regular expression /" + pattern + "/: " + message);
    }
}

Regex::~Regex() {
    if (compiled_) regfree(&compiled_->regex);
}

bool Regex::Search(const std::string& text) const {
    // Text with a NUL byte cannot be handed to regexec whole; it never matches.
    if (text.find('\0') != std::string::npos) return false;
    // The search is unanchored: a pattern without ^ or $ may match anywhere in the text.
    return regexec(&compiled_->regex, text.c_str(), 0, nullptr, 0) == 0;
}

} // namespace tumbra::backend::rules
