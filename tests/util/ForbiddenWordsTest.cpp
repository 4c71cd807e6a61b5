/*
 * Checks the forbidden-word list in three ways: the shape of the shipped list, the agreement of
 * the indexed check with a simple search, and the loading of a damaged or absent file.
 * PlainIsIllegal serves as the reference, and Helper::IsIllegalChar has to give the same answer
 * for 2000 generated names. The tests on the shipped list create a World before they ask for the
 * entries, because the list is read from its content.
 */
#include <random>
#include <string>
#include <vector>

#include "tests/core/SpineFixture.h"
#include "util/ForbiddenWords.h"
#include "util/Helper.h"
#include "util/Utf8.h"

using Korvel::ForbiddenWords;
using Korvel::Helper;

namespace {

// The check as the rule states it: lower-case the text and test every lower-cased entry in turn
// (the entries are lowered once here only to keep the test quick; lowering is a pure function).
bool PlainIsIllegal(const std::vector<std::string>& loweredEntries, const std::string& text) {
    // Only the text is lowered here, so the caller must pass entries that are lowered already. An
    // empty entry would match any text, as find returns 0 for it.
    std::string lowered = Korvel::Utf8::ToLower(text);
    for (const auto& e : loweredEntries)
        if (lowered.find(e) != std::string::npos) return true;
    return false;
}

TEST(ForbiddenWordsTest, ShippedListHasItsCharacterisedShape) {
    engine::World world; // the list is read from the world's content
    const auto& entries = Helper::illegalCharFilter();
    // The exact count pins the list: adding or removing an entry means updating this number and
    // perhaps the figures below.
    ASSERT_EQ(entries.size(), 3651u);
    int singles = 0, spaced = 0, hangulOnly = 0, latinOnly = 0;
    size_t shortest = 100, longest = 0;
    for (const auto& e : entries) {
        size_t length = Korvel::Utf8::Length(e);
        shortest = std::min(shortest, length);
        longest = std::max(longest, length);
        singles += length == 1;
        spaced += e.find(' ') != std::string::npos;
        bool allHangul = true, allLatin = true;
        for (size_t i = 0; i < e.size();) {
            char32_t cp = 0;
            int n = Korvel::Utf8::Decode(e, i, cp);
            // n is the number of bytes read. Stopping at 0 or less also keeps the loop from
            // standing still on a broken sequence.
            ASSERT_GT(n, 0) << e;
            // The two ranges are the composed Hangul syllables and the single compatibility
            // letters.
            bool hangul = (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0x3131 && cp <= 0x318E);
            allHangul = allHangul && (hangul || cp == ' ');
            // Everything below U+0250 except digits passes, so spaces and punctuation count as
            // Latin here.
            allLatin = allLatin && cp < 0x250 && !(cp >= '0' && cp <= '9');
            i += static_cast<size_t>(n);
        }
        hangulOnly += allHangul;
        // The lone backslash would pass the range test above, so it is left out by name and looked
        // for separately at the end.
        latinOnly += allLatin && e != "\\";
    }
    EXPECT_EQ(singles, 32);
    EXPECT_EQ(spaced, 33);
    EXPECT_EQ(shortest, 1u);
    EXPECT_EQ(longest, 17u);
    EXPECT_NEAR(hangulOnly, 3100, 60);
    EXPECT_NEAR(latinOnly, 350, 60);
    EXPECT_NE(std::find(entries.begin(), entries.end(), "\\"), entries.end());
}

TEST(ForbiddenWordsTest, IndexedCheckAgreesWithThePlainRule) {
    engine::World world;
    const auto& entries = Helper::illegalCharFilter();
    std::vector<std::string> loweredEntries;
    for (const auto& e : entries)
        loweredEntries.push_back(Korvel::Utf8::ToLower(e));
    // A fixed seed produces the same names on each run, so a reported mismatch can be repeated.
    std::mt19937 rng(20240611);
    // Names built from pieces of entries, ordinary syllables, letters in both cases and stray bytes.
    const std::vector<std::string> fillers = {"a",  "B", "z", "7",    "_", " ",  "가", "나", "달",
                                              "리", "É", "ß", "\xff", "Ⓕ", "ｆ", "İ",  "x",  "Q"};
    int hits = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string name;
        int parts = 1 + static_cast<int>(rng() % 5);
        for (int p = 0; p < parts; ++p) {
            if (rng() % 4 == 0) {
                const std::string& e = entries[rng() % entries.size()];
                // Lengths are in bytes: for a single three-byte syllable this takes 1 to 3 bytes,
                // and only 3 keeps it whole.
                std::string piece = e.substr(0, 1 + rng() % e.size()); // maybe cut mid-character
                if (rng() % 2) piece = Korvel::Utf8::ToLower(piece);
                for (auto& c : piece)
                    if (c >= 'a' && c <= 'z' && rng() % 2) c = static_cast<char>(c - 'a' + 'A');
                name += piece;
            } else {
                name += fillers[rng() % fillers.size()];
            }
        }
        bool plain = PlainIsIllegal(loweredEntries, name);
        hits += plain;
        ASSERT_EQ(Helper::IsIllegalChar(name), plain) << name;
    }
    // Both bounds keep the comparison meaningful: if nearly all names had the same answer, a check
    // that ignored its input could almost pass.
    EXPECT_GT(hits, 200);
    EXPECT_LT(hits, 1900);
}

TEST(ForbiddenWordsTest, LoadingSkipsBlankAndBrokenLinesAndToleratesAMissingFile) {
    auto dir = std::filesystem::temp_directory_path() / ("tumbra-words-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The literal is split after the byte order mark because a hex escape swallows all hex digits
    // that follow, and B, a and d are hex digits. The temporary stream closes the file at the end
    // of the statement, before it is loaded.
    std::ofstream(dir / "words.txt", std::ios::binary) << "\xEF\xBB\xBF"
                                                          "Bad\r\n\n\xff\xfe\nWORSE\n";
    engine::Log::SetConsole(false);
    engine::LogCapture log;
    ForbiddenWords words = ForbiddenWords::LoadFile(dir / "words.txt");
    EXPECT_EQ(words.Entries(), (std::vector<std::string>{"Bad", "WORSE"}));
    EXPECT_TRUE(log.Contains("words.txt:3: not UTF-8", engine::LogLevel::Warning));
    EXPECT_TRUE(words.ContainsAny("soBADly"));
    EXPECT_FALSE(words.ContainsAny("fine"));

    // An absent file gives an empty list that matches nothing, and an error in the log instead of
    // an exception.
    ForbiddenWords none = ForbiddenWords::LoadFile(dir / "absent.txt");
    EXPECT_TRUE(none.Entries().empty());
    EXPECT_FALSE(none.ContainsAny("anything"));
    EXPECT_TRUE(log.Contains("Forbidden-word list not found", engine::LogLevel::Error));
    std::filesystem::remove_all(dir);
}

} // namespace
