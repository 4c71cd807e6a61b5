// Two worlds with different contents in one process, as the lab's side-by-side runs have them: each
// reads its own rules, runner settings, log settings, visual style and forbidden words, whichever
// world read first, and a reload in one leaves what the other holds as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "core/GameConfigData.h"
#include "core/PlayerConfigData.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "engine/world/World.h"
#include "look/Style.h"
#include "util/ConfigAsset.h"
#include "util/GlobalConfigData.h"
#include "util/Helper.h"
#include "util/Utils.h"

namespace {

namespace fs = std::filesystem;
using Korvel::Tumbra::GameConfigData;

// Runs the read with the given world current. The scope lives until the result has been made, and
// the plain auto return type hands back a value even where the read yields a reference.
template <class F> auto In(engine::World& world, F read) {
    engine::World::Scope current(world);
    return read();
}

// Gives each test two fresh worlds, a on the shipped content and b on a changed copy of a few of
// its files.
class TwoWorldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsole(false);
        // Taken while neither a nor b is current, so it is the root the test process itself runs
        // on. The process id in the other folder's name keeps test processes running at once
        // apart.
        shipped = engine::Resources::ContentRoot();
        changed = fs::temp_directory_path() / ("tumbra-two-worlds-" + std::to_string(::getpid()));
        fs::remove_all(changed);
        // Each change must differ from the shipped value, or a world reading the other's content
        // would go unnoticed: the walker speed goes from 9 to 4, the jump force from 15 to 21. The
        // tests below repeat these numbers, so both places change together.
        Change("Data/Korvel.Tumbra.GameConfigData.json",
               [](nlohmann::json& j) { j["movingWalkerSpeed"] = 4; });
        Change("Data/Korvel.Tumbra.PlayerConfigData.json", [](nlohmann::json& j) { j["jumpForce"] = 21; });
        Change("GlobalConfigData.json", [](nlohmann::json& j) { j["configLog"]["isUseLogGlobal"] = false; });
        Change("style/style.json", [](nlohmann::json& j) { j["colors"]["skyTop"] = "#102030"; });
        // This file is written whole instead of through Change, so its folder has to be made here;
        // an ofstream creates no directories.
        fs::create_directories(changed / "text");
        std::ofstream(changed / "text" / "forbidden_words.txt") << "zzqx\n";
        In(a, [&] { engine::Resources::SetContentRoot(shipped); });
        In(b, [&] { engine::Resources::SetContentRoot(changed); });
    }
    void TearDown() override { fs::remove_all(changed); }

    // The shipped file, changed, in the second content folder.
    void Change(const std::string& file, const std::function<void(nlohmann::json&)>& change) {
        // Starting from the shipped file keeps every other key as it was. A file that is missing
        // or malformed makes the parse throw, which fails the test during set-up.
        nlohmann::json j = nlohmann::json::parse(std::ifstream(shipped / file));
        change(j);
        fs::create_directories((changed / file).parent_path());
        std::ofstream(changed / file) << j.dump(1);
    }

    fs::path shipped, changed;
    // Members of the fixture, which is constructed anew for each test, so nothing one test loaded
    // into a world reaches the next.
    engine::World a, b;
};

std::string Rgb(engine::Color c) {
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
}

TEST_F(TwoWorldsTest, EachWorldSeesItsOwnContentWhicheverReadsFirst) {
    struct Item {
        const char* name;
        // Each setting is read as text so that one loop can compare them all. A float prints as
        // 9.000000 and an int as 9, hence the float literals in the expected values.
        std::function<std::string()> read;
        std::string inShipped, inChanged;
        // A cache of the process hands the second world to read the first one's values.
        bool changedFirst;
    };
    const Item items[] = {
        {"content folder", [] { return engine::Resources::ContentRoot().string(); }, shipped.string(),
         changed.string(), false},
        {"rules (single-instance asset)",
         [] { return std::to_string(GameConfigData::Instance()->MovingWalkerSpeed()); }, std::to_string(9.0f),
         std::to_string(4.0f), false},
        {"runner settings (configuration asset)",
         [] { return std::to_string(Korvel::Tumbra::PlayerConfigData::Load()->JumpForce()); },
         std::to_string(15.0f), std::to_string(21.0f), true},
        {"log settings",
         [] {
             // The capture is made inside the read, so a probe written by an earlier read cannot
             // count for this one.
             engine::LogCapture log;
             Korvel::Utils::MakeLog(Korvel::Utils::LogCategory::COMMON, "probe");
             return std::string(log.Contains("probe") ? "written" : "silent");
         },
         "written", "silent", false},
        {"visual style", [] { return Rgb(Korvel::Tumbra::Style::Get().color("skyTop")); },
         Rgb(engine::Color::FromHex("#2A6FCF")), Rgb(engine::Color::FromHex("#102030")), true},
        {"forbidden words", [] { return std::string(Korvel::Helper::IsIllegalChar("zzqx") ? "no" : "yes"); },
         "yes", "no", true},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        // The reads go a, b, a, b, or b, a, b when the changed world is first. The repeated reads
        // show that neither world's values were replaced by the other's read in between.
        if (!item.changedFirst) {
            EXPECT_EQ(In(a, item.read), item.inShipped);
        }
        EXPECT_EQ(In(b, item.read), item.inChanged);
        EXPECT_EQ(In(a, item.read), item.inShipped);
        EXPECT_EQ(In(b, item.read), item.inChanged);
    }
}

TEST_F(TwoWorldsTest, AReloadInOneWorldLeavesTheOtherWorldsAssetsInPlace) {
    // Both are noted before the reload: an object rebuilt at the same address would pass the
    // pointer check alone.
    GameConfigData* kept = In(a, [] { return GameConfigData::Instance(); });
    const int generation = In(a, [] { return Korvel::ConfigAsset<GameConfigData>::Generation(); });
    ASSERT_NE(kept, nullptr);
    In(b, [] {
        Korvel::ConfigAsset<GameConfigData>::Unload();
        Korvel::GlobalConfigData::InitStatic();
        Korvel::Tumbra::Style::Reload();
    });
    // The generation is compared before Instance is called again, so that call cannot influence
    // the number.
    EXPECT_EQ(In(a, [] { return Korvel::ConfigAsset<GameConfigData>::Generation(); }), generation);
    EXPECT_EQ(In(a, [] { return GameConfigData::Instance(); }), kept);
    EXPECT_FLOAT_EQ(In(b, [] { return GameConfigData::Instance()->MovingWalkerSpeed(); }), 4.0f);
    EXPECT_FALSE(In(b, [] { return Korvel::GlobalConfigData::Instance()->ConfigLog().IsUseLogGlobal(); }));
}

} // namespace
