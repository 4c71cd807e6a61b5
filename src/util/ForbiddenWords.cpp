/*
 * Finds forbidden entries inside a text by comparing lowered bytes. The constructor lowers the
 * entries and groups them by first code point; a check then walks the text one code point at a
 * time and tries only the group that starts there. LoadFile turns the list file into entries and
 * goes on past bad lines. The index holds positions in lowered_, so that list must not be
 * reordered or changed after construction.
 */
#include "util/ForbiddenWords.h"

#include <algorithm>
#include <cstring>

#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "util/Utf8.h"

namespace Korvel {

ForbiddenWords::ForbiddenWords(std::vector<std::string> entries) : entries_(std::move(entries)) {
    lowered_.reserve(entries_.size());
    for (const auto& e : entries_)
        lowered_.push_back(Utf8::ToLower(e));
    for (uint32_t i = 0; i < lowered_.size(); ++i) {
        const std::string& e = lowered_[i];
        if (e.empty()) continue; // contained in everything: never shipped, never matched
        char32_t first = 0;
        if (Utf8::Decode(e, 0, first) < 0) {
            undecodable_.push_back(i);
        } else {
            byFirst_[first].push_back(i);
        }
    }
    // The break in ContainsAnyLowered relies on this order. Sizes are in bytes, as in the
    // comparison there.
    for (auto& [cp, list] : byFirst_)
        std::stable_sort(list.begin(), list.end(),
                         [&](uint32_t a, uint32_t b) { return lowered_[a].size() < lowered_[b].size(); });
}

std::filesystem::path ForbiddenWords::ShippedFile() {
    return engine::Resources::ContentRoot() / "text" / "forbidden_words.txt";
}

ForbiddenWords ForbiddenWords::LoadFile(const std::filesystem::path& file,
                                        std::vector<std::string>* problems) {
    auto text = engine::Resources::LoadText(file);
    if (!text) {
        engine::Log::Error("Forbidden-word list not found: " + file.string() +
                           "; nicknames are not filtered");
        if (problems) problems->push_back(file.string() + ": forbidden-word list not found");
        return ForbiddenWords();
    }
    std::vector<std::string> entries;
    size_t lineNo = 0;
    size_t start = 0;
    // The <= lets a last line without a newline through and still ends: for "a\nb", of size 3,
    // start goes 0, 2, 4. After a final newline it yields one blank line, which is skipped.
    while (start <= text->size()) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        std::string line = text->substr(start, end - start);
        // Counted before blank lines are skipped, so reported numbers match the file.
        ++lineNo;
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A byte order mark left in place would become part of the first entry, which would then
        // not match ordinary names.
        if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        if (line.empty()) continue;
        if (!Utf8::IsValid(line)) {
            const std::string where = file.string() + ":" + std::to_string(lineNo) + ": ";
            engine::Log::Warning(where + "not UTF-8, entry skipped");
            if (problems) problems->push_back(where + "entry is not UTF-8");
            continue;
        }
        entries.push_back(std::move(line));
    }
    if (entries.empty() && problems)
        problems->push_back(file.string() + ": forbidden-word list has no entries");
    return ForbiddenWords(std::move(entries));
}

bool ForbiddenWords::ContainsAny(std::string_view text) const {
    return ContainsAnyLowered(Utf8::ToLower(text));
}

// The text must be lowered with Utf8::ToLower, as the entries were; a capital left in it will not
// match.
bool ForbiddenWords::ContainsAnyLowered(std::string_view lowered) const {
    // Needs at to be no greater than the text's size, since the unsigned subtraction would wrap;
    // the loop condition ensures it.
    auto matchesAt = [&](uint32_t index, size_t at) {
        const std::string& e = lowered_[index];
        return e.size() <= lowered.size() - at && std::memcmp(lowered.data() + at, e.data(), e.size()) == 0;
    };
    for (size_t at = 0; at < lowered.size();) {
        for (uint32_t index : undecodable_)
            if (matchesAt(index, at)) return true;
        char32_t cp = 0;
        int n = Utf8::Decode(lowered, at, cp);
        if (n < 0) {
            // Moves one byte past input that does not decode, so the entries behind it are still
            // found.
            ++at;
            continue;
        }
        if (auto it = byFirst_.find(cp); it != byFirst_.end()) {
            for (uint32_t index : it->second) {
                // The entries after this one are at least as long, so none of them fits either.
                // With 4 bytes left, a 5-byte entry ends the group.
                if (lowered_[index].size() > lowered.size() - at) break; // shortest first
                if (matchesAt(index, at)) return true;
            }
        }
        // Skipping the whole code point loses no match, because the grouped entries begin with a
        // complete one.
        at += static_cast<size_t>(n);
    }
    return false;
}

} // namespace Korvel
