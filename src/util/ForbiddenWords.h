#pragma once
// The forbidden-word list of the nickname check, lower-cased once when loaded (the list is fixed
// content) and indexed by each entry's first code point, so a check looks only at the entries that
// can start at each position of the name. The answer is the one of testing every entry in turn.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Korvel {

class ForbiddenWords {
public:
    ForbiddenWords() = default;
    explicit ForbiddenWords(std::vector<std::string> entries);
    // The list the game ships, in the content folder.
    static std::filesystem::path ShippedFile();
    // One entry a line, UTF-8; blank lines and a trailing carriage return are ignored. A missing
    // file gives an empty list with an error line; a line that is not UTF-8 is skipped with a warning.
    // With `problems` given, each of these, and a list without entries, is added to it: the start-up
    // check does not start a game whose names would pass unfiltered.
    static ForbiddenWords LoadFile(const std::filesystem::path& file,
                                   std::vector<std::string>* problems = nullptr);

    // The entries as the file gives them, in order.
    const std::vector<std::string>& Entries() const { return entries_; }
    // True when the lower-cased text contains a lower-cased entry.
    bool ContainsAny(std::string_view text) const;
    // The same, lowered text given.
    bool ContainsAnyLowered(std::string_view lowered) const;

private:
    std::vector<std::string> entries_;
    std::vector<std::string> lowered_;
    // First code point of a lowered entry -> indices into lowered_, shortest first.
    std::unordered_map<char32_t, std::vector<uint32_t>> byFirst_;
    // Entries starting with bytes that are not UTF-8, checked at every position.
    std::vector<uint32_t> undecodable_;
};

} // namespace Korvel
