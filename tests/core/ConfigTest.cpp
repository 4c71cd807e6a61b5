/*
 * Checks how typed settings are read from JSON in the content folder and what is reported when
 * that content is bad. The shipped files are read first; the later tests switch to a scratch
 * folder, write a file there and compare the returned pointer, the fields and the captured log
 * lines. A malformed or absent file gives a null pointer and one message, an unknown field only a
 * warning. The last suite copies the shipped files to the scratch folder, spoils one and runs the
 * whole start-up check. The switch has to come before the first read, or the shipped asset would
 * answer.
 */
#include <algorithm>
#include <filesystem>
#include <functional>

#include "core/AIConfigData.h"
#include "core/ContentCheck.h"
#include "core/GameConfigData.h"
#include "core/PlayerConfigData.h"
#include "tests/core/SpineFixture.h"

using Korvel::Tumbra::AIConfigData;
using Korvel::Tumbra::GameConfigData;
using Korvel::Tumbra::ItemType;
using Korvel::Tumbra::PlayerConfigData;

namespace {

class ConfigTest : public SpineTest {};

TEST_F(ConfigTest, ShippedAssetsLoadWithPlayableValues) {
    GameConfigData* game = GameConfigData::Instance();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game, GameConfigData::Instance()); // one shared object
    // Signs and orderings are checked rather than exact numbers, so the shipped values can be
    // retuned without touching this test.
    EXPECT_LT(game->Gravity(), 0);
    EXPECT_GT(game->GetItemDuration(ItemType::Gigantism), 0);
    EXPECT_GT(game->GetItemDuration(ItemType::Bridge), 0);
    EXPECT_GT(game->GetItemDuration(ItemType::FeverTime), 0);
    EXPECT_FALSE(game->GetItemSprite(ItemType::FeverTime).empty());
    EXPECT_GE(game->ItemSpawnPercent(), 0);
    EXPECT_LT(game->CoinSpawnPercent(), 100);
    EXPECT_FALSE(game->IsDebugUseItem());
    // Speed steps rise with the round.
    const auto& levels = game->GameLevelDataArray();
    // The loop compares a level with the one before it, so with fewer than two levels it would
    // pass without having checked a thing.
    ASSERT_GE(levels.size(), 2u);
    for (size_t i = 1; i < levels.size(); ++i) {
        EXPECT_GT(levels[i].roundCount, levels[i - 1].roundCount);
        EXPECT_GT(levels[i].playerSpeed, levels[i - 1].playerSpeed);
    }
    PlayerConfigData* player = PlayerConfigData::Load();
    ASSERT_NE(player, nullptr);
    EXPECT_GT(player->DefaultMoveSpeed(), 0);
    EXPECT_GT(player->JumpForce(), 0);
    // A scale of exactly 1 fails, as it would leave the size unchanged.
    EXPECT_GT(player->GiantismScale(), 1);
    AIConfigData* ai = AIConfigData::Load();
    ASSERT_NE(ai, nullptr);
    // Equal bounds are allowed; only a reversed range fails.
    EXPECT_LE(ai->AILogicProcessMinDuration(), ai->AILogicProcessMaxDuration());
}

TEST_F(ConfigTest, RunTimeChangesAreSeenByEveryReader) {
    // Written through one call and read back through another, so this fails if Instance hands out
    // copies or reads the file again.
    GameConfigData::Instance()->AICount = 9;
    EXPECT_EQ(GameConfigData::Instance()->AICount, 9);
}

TEST_F(ConfigTest, MissingAssetReadsEmptyAndIsLookedForAgain) {
    // Nothing is written to the scratch folder yet, so both reads below have to miss.
    UseScratchContent();
    engine::LogCapture log;
    EXPECT_EQ(GameConfigData::Instance(), nullptr);
    EXPECT_EQ(GameConfigData::Instance(), nullptr);
    // Said once, however often it is read.
    int said = 0;
    // The comparison gives a bool, which adds 1 for a matching line and 0 for the rest.
    for (const auto& line : log.Lines())
        said += line.text.find("Korvel.Tumbra.GameConfigData not found") != std::string::npos;
    EXPECT_EQ(said, 1);

    // The file appears only after two failed reads. The next read must find it, so a miss may
    // silence the repeated message but must not be remembered as the final answer.
    WriteContent("Data/Korvel.Tumbra.GameConfigData.json", R"({"gravity": -30})");
    GameConfigData* game = GameConfigData::Instance();
    ASSERT_NE(game, nullptr);
    EXPECT_FLOAT_EQ(game->Gravity(), -30);
    // Fields the asset leaves out keep their code defaults.
    EXPECT_EQ(game->ContinueCount(), 3);
    EXPECT_FLOAT_EQ(game->ContinueProgressTime(), 5.0f);
    EXPECT_EQ(game->DefaultAICount, 1);
    EXPECT_EQ(game->DebugItemType(), ItemType::None);
}

TEST_F(ConfigTest, MalformedAssetIsReportedOnceWithFileLineAndFieldAndTreatedAsMissing) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"wrong type", "{\n  \"gravity\": -50,\n  \"continueCount\": \"three\"\n}",
         "Korvel.Tumbra.GameConfigData.json:3: field 'continueCount' must be a whole number"},
        {"undeclared item",
         "{\n  \"itemDataArray\": [\n    { \"itemType\": \"Rocket\", \"itemDuration\": 3 }\n  ]\n}",
         ":3: field 'itemDataArray[0].itemType' names no declared value: \"Rocket\""},
        {"too large to wrap", "{\n  \"continueCount\": 18446744073709551615\n}",
         ":2: field 'continueCount' is out of range"},
        {"not JSON", "{\n  \"gravity\": -50,,\n}", ":2: not valid JSON"},
        {"root not an object", "[1, 2]", "field '(root)' must be an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both calls are repeated for every case: the message is counted per case, so an asset or
        // a report kept from the case before would spoil the count.
        UseScratchContent();
        UnloadAssets();
        WriteContent("Data/Korvel.Tumbra.GameConfigData.json", c.text);
        // Capturing starts before the first read, because that read is the one that reports.
        engine::LogCapture log;
        EXPECT_EQ(GameConfigData::Instance(), nullptr);
        EXPECT_EQ(GameConfigData::Instance(), nullptr);
        int said = 0;
        for (const auto& line : log.Lines())
            if (line.text.find(c.expected) != std::string::npos) {
                ++said;
                EXPECT_EQ(line.level, engine::LogLevel::Error);
            }
        // The first captured line is added to the failure text; the empty check keeps index 0 from
        // being read when nothing was logged.
        EXPECT_EQ(said, 1) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    }
}

// A name the record does not know is milder than a bad value: the load still returns an object,
// and the misspelt key is reported with its line at warning level.
TEST_F(ConfigTest, UnknownFieldIsAWarningAndTheAssetStillLoads) {
    UseScratchContent();
    WriteContent("Data/Korvel.Tumbra.GameConfigData.json", "{\n  \"gravty\": -50\n}");
    engine::LogCapture log;
    ASSERT_NE(GameConfigData::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(":2: field 'gravty' is not a field of this record", engine::LogLevel::Warning));
}

TEST_F(ConfigTest, ItemLookupsTakeTheFirstMatchAndReportAMissingType) {
    UseScratchContent();
    WriteContent("Data/Korvel.Tumbra.GameConfigData.json", R"({
        "itemDataArray": [
            {"itemType": "Bridge", "itemDuration": 4},
            {"itemType": "Gigantism", "itemDuration": 6},
            {"itemType": "Bridge", "itemDuration": 9}
        ],
        "itemResourceDataArray": [
            {"itemType": "FeverTime", "sprite": "fever-a"},
            {"itemType": "FeverTime", "sprite": "fever-b"}
        ]})");
    GameConfigData* game = GameConfigData::Instance();
    ASSERT_NE(game, nullptr);
    // Bridge is listed with 4 and later with 9; the earlier entry wins.
    EXPECT_FLOAT_EQ(game->GetItemDuration(ItemType::Bridge), 4);
    EXPECT_EQ(game->GetItemSprite(ItemType::FeverTime), "fever-a");

    // Capturing starts after the lookups that succeed, so the two lines expected below can come
    // only from the failing ones.
    engine::LogCapture log;
    EXPECT_FLOAT_EQ(game->GetItemDuration(ItemType::None), 0);
    // Bridge has a duration but no sprite entry. The two arrays are searched separately, so a type
    // found in one can still be missing from the other.
    EXPECT_EQ(game->GetItemSprite(ItemType::Bridge), "");
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Failed get item durationNone");
    EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
    EXPECT_EQ(lines[1].text, "Failed get itemBridge");
}

TEST_F(ConfigTest, SetDefaultAIDataCopiesTheDefaults) {
    UseScratchContent();
    WriteContent("Data/Korvel.Tumbra.GameConfigData.json",
                 R"({"AICount": 4, "RoundCount": 2, "AiCountByRound": 3})");
    GameConfigData* game = GameConfigData::Instance();
    ASSERT_NE(game, nullptr);
    // The file gives 4, 2 and 3, all different from the 1, 20 and 10 expected after the reset, so
    // a field left uncopied would show. The defaults themselves are not in the file and come from
    // the code.
    EXPECT_EQ(game->AICount, 4);
    game->SetDefaultAIData();
    EXPECT_EQ(game->AICount, 1);
    EXPECT_EQ(game->RoundCount, 20);
    EXPECT_EQ(game->AiCountByRound, 10);
}

// ---- the start-up check ----

struct StartCheckCase {
    const char* what;
    const char* file;     // relative to the content folder
    const char* text;     // written over the shipped file; nullptr removes it
    const char* expected; // the problem, naming file, line and field; nullptr: none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be shown as raw bytes instead of its description.
void PrintTo(const StartCheckCase& c, std::ostream* os) {
    *os << c.what;
}

// Each bad field of one asset is a problem of its own, and the asset's load says all of them.
TEST_F(ConfigTest, EveryBadFieldOfAnAssetIsAProblemOfItsOwn) {
    UseScratchContent();
    WriteContent("Data/Korvel.Tumbra.PlayerConfigData.json",
                 "{\n  \"jumpForce\": \"high\",\n  \"jumpDelay\": true\n}");
    const common::Result<PlayerConfigData*> loaded =
        Korvel::ConfigAsset<PlayerConfigData>::Load("Data/Korvel.Tumbra.PlayerConfigData");
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.Error().message.find(":2: field 'jumpForce'"), std::string::npos);
    EXPECT_NE(loaded.Error().message.find(":3: field 'jumpDelay'"), std::string::npos);
    engine::LogCapture quiet;
    const std::vector<std::string> problems = Korvel::CheckContent();
    // The scratch folder lacks the other content, which brings problems of its own, so only those
    // naming this file are counted: one for jumpForce and one for jumpDelay.
    ASSERT_EQ(std::count_if(
                  problems.begin(), problems.end(),
                  [](const std::string& p) { return p.find("PlayerConfigData.json:") != std::string::npos; }),
              2)
        << testing::PrintToString(problems);
}

// SpineTest already brings in the GoogleTest base class, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class StartCheckTest : public SpineTest, public ::testing::WithParamInterface<StartCheckCase> {};

TEST_P(StartCheckTest, BadContentStopsTheStartAndSaysWhere) {
    const StartCheckCase& c = GetParam();
    // Must be read before UseScratchContent, while the root still names the folder to copy from.
    const std::filesystem::path shipped = engine::Resources::ContentRoot();
    const std::filesystem::path root = UseScratchContent();
    // copy_file does not create folders, so this one has to exist before the word list is copied.
    std::filesystem::create_directories(root / "text");
    for (const char* file : {"GlobalConfigData.json", "Data/Korvel.Tumbra.GameConfigData.json",
                             "Data/Korvel.Tumbra.PlayerConfigData.json",
                             "Data/Korvel.Tumbra.AIConfigData.json", "text/forbidden_words.txt"})
        std::filesystem::copy_file(shipped / file, root / file);
    // With no file named, the copied set stays as shipped; with a file but no text, that file is
    // removed; with both, it is overwritten.
    if (c.file) {
        if (c.text) {
            WriteContent(c.file, c.text);
        } else {
            std::filesystem::remove(root / c.file);
        }
    }
    engine::LogCapture log;
    const std::vector<std::string> problems = Korvel::CheckContent();
    if (!c.expected) {
        // The streamed message is evaluated only on failure, when the list has at least one entry,
        // so front() is not called on an empty list.
        EXPECT_TRUE(problems.empty()) << problems.front();
        EXPECT_FALSE(log.Contains("cannot start"));
        return;
    }
    // Exactly one: the other files are good copies, so a single fault must not bring further
    // problems with it.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
    // The returned problem must also reach the log word for word behind its prefix, followed by a
    // closing line with the total.
    EXPECT_TRUE(log.Contains(std::string("Content: ") + problems[0], engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("The game cannot start: 1 content problem(s)", engine::LogLevel::Error));
}

INSTANTIATE_TEST_SUITE_P(
    Content, StartCheckTest,
    ::testing::Values(
        StartCheckCase{"shipped content", nullptr, nullptr, nullptr},
        StartCheckCase{"rules missing", "Data/Korvel.Tumbra.GameConfigData.json", nullptr,
                       "Korvel.Tumbra.GameConfigData not found"},
        StartCheckCase{"runner physics malformed", "Data/Korvel.Tumbra.PlayerConfigData.json",
                       "{\n  \"jumpForce\": \"high\"\n}",
                       "Korvel.Tumbra.PlayerConfigData.json:2: field 'jumpForce' must be a number"},
        StartCheckCase{"computer runner timing not JSON", "Data/Korvel.Tumbra.AIConfigData.json",
                       "{\n\n  ,\n}", "Korvel.Tumbra.AIConfigData.json:3: not valid JSON"},
        StartCheckCase{"log settings missing", "GlobalConfigData.json", nullptr,
                       "GlobalConfigData not found"},
        StartCheckCase{"log settings malformed", "GlobalConfigData.json",
                       "{\"configLog\": {\n  \"isUseLogGlobal\": 1\n}}",
                       "GlobalConfigData.json:2: field 'configLog.isUseLogGlobal' must be true or false"},
        StartCheckCase{"forbidden words missing", "text/forbidden_words.txt", nullptr,
                       "forbidden_words.txt: forbidden-word list not found"},
        StartCheckCase{"forbidden words empty", "text/forbidden_words.txt", "\n\n",
                       "forbidden_words.txt: forbidden-word list has no entries"},
        StartCheckCase{"forbidden word not UTF-8", "text/forbidden_words.txt", "fool\n\xff\xfe\nknave\n",
                       "forbidden_words.txt:2: entry is not UTF-8"}),
    [](const auto& info) { return std::string("Case") + std::to_string(info.index); });

} // namespace
