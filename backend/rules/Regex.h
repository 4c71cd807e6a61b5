#pragma once

#include <memory>
#include <string>

namespace tumbra::backend::rules {

// A regular expression of the rules' `matches()`, run by the C library's POSIX engine: unlike
// std::regex it does not recurse per character, so no stored text can exhaust the stack.
// The ECMAScript classes \d and \D are translated; the rest is POSIX extended syntax.
class Regex {
public:
    // Throws std::invalid_argument with the engine's message when the pattern does not compile.
    Regex(const std::string& pattern, bool ignoreCase);
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;
    ~Regex();

    bool Search(const std::string& text) const;
    const std::string& Pattern() const { return pattern_; }

private:
    struct Compiled;
    std::string pattern_;
    std::unique_ptr<Compiled> compiled_;
};

} // namespace tumbra::backend::rules
