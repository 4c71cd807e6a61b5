// Helper: the nickname checks.
#include <optional>

#include "engine/world/World.h"
#include "util/ForbiddenWords.h"
#include "util/Helper.h"
#include "util/Utf8.h"

namespace Korvel {

namespace {
// The list of the current world's content, read on its first nickname check.
struct WorldForbiddenWords {
    std::optional<ForbiddenWords> words;
};
} // namespace

const ForbiddenWords& Helper::IllegalCharIndex() {
    // The optional tells "not yet read" from "read and empty": a missing file still leaves a list,
    // an empty one, so this world does not go back to the file at each check.
    std::optional<ForbiddenWords>& kept = engine::World::Current().Local<WorldForbiddenWords>().words;
    if (!kept) kept = ForbiddenWords::LoadFile(ForbiddenWords::ShippedFile());
    return *kept;
}

const std::vector<std::string>& Helper::illegalCharFilter() {
    return IllegalCharIndex().Entries();
}

// The character test comes first, so a name refused there never causes the word list to be loaded.
bool Helper::IsCanUseNickName(std::string_view nickName) {
    return !IsSpecialChar(nickName) && !IsIllegalChar(nickName);
}

bool Helper::IsSpecialChar(std::string_view target) {
    for (size_t i = 0; i < target.size();) {
        char32_t cp = 0;
        int n = Utf8::Decode(target, i, cp);
        // The failure test must precede the step below: a length of -1 cast to size_t would not
        // advance i.
        if (n < 0 || !Utf8::IsWordChar(cp)) return true;
        i += static_cast<size_t>(n);
    }
    return false;
}

bool Helper::IsIllegalChar(std::string_view target) {
    return IllegalCharIndex().ContainsAny(target);
}

// The empty text passes. Bytes of a multi-byte UTF-8 character lie outside the three ranges, so
// one accented letter fails the text.
bool Helper::IsEnglishOrNumberChar(std::string_view target) {
    for (char c : target) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!ok) return false;
    }
    return true;
}

// Keeps the ASCII letters and digits in order, so "A_b 1" becomes "Ab1"; a text without them
// becomes empty.
std::string Helper::RefineName(std::string_view target) {
    std::string out;
    for (char c : target)
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) out.push_back(c);
    return out;
}

int Helper::GetFirstIntigerInString(std::string_view target) {
    for (char c : target)
        if (c >= '0' && c <= '9') return c - '0';
    return 0;
}

} // namespace Korvel
