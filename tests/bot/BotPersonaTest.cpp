// Personas are named or read from a small JSON file; a file with a key the bot does not know, or a
// figure out of range, is refused with one line that names it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "bot/BotPersona.h"

using Korvel::Tumbra::BotPersona;

namespace {

// The process id keeps test runs side by side from sharing a file, while the same name within one
// run overwrites the last file. The stream is a temporary, so the text is flushed and closed
// before the path is returned.
std::filesystem::path WritePersona(const std::string& name, const std::string& text) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("tumbra-persona-" + std::to_string(::getpid()) + "-" + name + ".json");
    std::ofstream(file) << text;
    return file;
}

} // namespace

TEST(BotPersona, TheNamedOnesHaveTheirFigures) {
    struct Case {
        const char* name;
        float mean, spread, miss;
        bool skilled;
    };
    // Skilled goes with zero for all three figures; either of the other two has a delay, a spread
    // and some misses.
    for (const Case& c : {Case{"skilled", 0, 0, 0, true}, Case{"novice", 0.25f, 0.08f, 0.10f, false},
                          Case{"casual", 0.2f, 0.04f, 0.03f, false}}) {
        const auto p = BotPersona::Resolve(c.name);
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->name, c.name);
        EXPECT_FLOAT_EQ(p->reactionMean, c.mean) << c.name;
        EXPECT_FLOAT_EQ(p->reactionSpread, c.spread) << c.name;
        EXPECT_FLOAT_EQ(p->missRate, c.miss) << c.name;
        EXPECT_EQ(p->Skilled(), c.skilled) << c.name;
    }
}

TEST(BotPersona, AFileDescribesOneAndTheFileNameNamesItUnlessItSays) {
    const auto named = WritePersona(
        "named",
        R"({"name": "tired", "reactionMean": 0.4, "reactionSpread": 0.1, "missRate": 0.2, "continues": 2})");
    const auto p = BotPersona::Resolve(named.string());
    ASSERT_TRUE(p) << p.Error().message;
    EXPECT_EQ(p->name, "tired");
    EXPECT_FLOAT_EQ(p->reactionMean, 0.4f);
    EXPECT_FLOAT_EQ(p->reactionSpread, 0.1f);
    EXPECT_FLOAT_EQ(p->missRate, 0.2f);
    EXPECT_EQ(p->continues, 2);
    EXPECT_FALSE(p->Skilled());
    // Only one key is given: the reaction falls back to 0, and the name to the file name without
    // ".json".
    const auto bare = WritePersona("bare", R"({"missRate": 0.5})");
    const auto q = BotPersona::Resolve(bare.string());
    ASSERT_TRUE(q) << q.Error().message;
    EXPECT_EQ(q->name, bare.stem().string());
    EXPECT_FLOAT_EQ(q->reactionMean, 0);
    std::filesystem::remove(named);
    std::filesystem::remove(bare);
}

TEST(BotPersona, BadFilesAndNamesAreRefusedWithOneLineThatSaysWhy) {
    struct Case {
        const char* what;
        std::string text; // empty: no file at all
        const char* reason;
    };
    // Each row has a single fault, so the reason can be matched to it. The numbers mark limits
    // from the outside: 90 is too long for a reaction in seconds, and 1.5 is more than a whole
    // share.
    const Case cases[] = {
        {"an unknown key", R"({"reaction": 0.3})", "unknown key \"reaction\""},
        {"a reaction below zero", R"({"reactionMean": -0.1})", "\"reactionMean\" takes seconds"},
        {"a spread that is text", R"({"reactionSpread": "wide"})", "\"reactionSpread\" takes seconds"},
        {"a reaction of minutes", R"({"reactionMean": 90})", "\"reactionMean\" takes seconds"},
        {"a miss rate above one", R"({"missRate": 1.5})", "\"missRate\" takes a share"},
        {"half a continue", R"({"continues": 1.5})", "\"continues\" takes a whole number"},
        {"an empty name", R"({"name": ""})", "\"name\" takes a text"},
        {"not JSON", "reaction = 0.3", "not a JSON object"},
        {"a list", "[0.3]", "not a JSON object"},
        {"neither a name nor a file", "", "neither skilled, novice, casual nor a JSON file"},
    };
    for (const Case& c : cases) {
        // The row without text writes no file and passes the bare word "expert", which is neither
        // a built-in name nor expected to exist as a file. The other rows reuse one file,
        // rewritten for each.
        const auto file = c.text.empty() ? std::filesystem::path("expert") : WritePersona("bad", c.text);
        const auto p = BotPersona::Resolve(file.string());
        ASSERT_FALSE(p) << c.what;
        // Only a part of the message is compared, so its wording around the reason may change; the
        // next check keeps it to a single line.
        EXPECT_NE(p.Error().message.find(c.reason), std::string::npos) << c.what << ": " << p.Error().message;
        EXPECT_EQ(p.Error().message.find('\n'), std::string::npos) << c.what;
        // Removes only what this row wrote; "expert" was never created.
        if (!c.text.empty()) std::filesystem::remove(file);
    }
}
