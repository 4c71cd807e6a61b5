/*
 * Checks that preferences come back from their JSON file after it is opened again, and that
 * damaged or ill-fitting contents give the caller's default. The fixture gives each test an empty
 * scratch directory and removes it afterwards. The tests share the Preferences singleton of the
 * installed world, and a second Open on the same path plays the part of a restart.
 */
#include <filesystem>
#include <fstream>

#include "engine/prefs/Preferences.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
namespace fs = std::filesystem;

class PrefsTest : public EngineTest {
protected:
    void Install(engine::World& w) override { w.Install<engine::Preferences>(); }
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("tumbra-prefs-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    fs::path dir;
};

TEST_F(PrefsTest, ValuesSurviveReopenAndNoTemporaryIsLeft) {
    auto& p = Preferences::Instance();
    p.Open(dir / "prefs.json");
    EXPECT_EQ(p.GetInt("showTutorial", 1), 1);
    p.SetInt("showTutorial", 0);
    p.SetFloat("volumeBGM", 0.25f);
    p.SetString("name", "runner");
    // Nothing is saved explicitly before this, so the values set above must survive a plain
    // reopen.
    p.Open(dir / "prefs.json");
    EXPECT_EQ(p.GetInt("showTutorial", 1), 0);
    EXPECT_FLOAT_EQ(p.GetFloat("volumeBGM", 1), 0.25f);
    EXPECT_EQ(p.GetString("name"), "runner");
    EXPECT_EQ(p.GetInt("name", 7), 7) << "a value of another type reads as the default";
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
}

TEST_F(PrefsTest, CorruptFileIsKeptAsideAndDefaultsApply) {
    { std::ofstream(dir / "prefs.json") << "{\"volumeSFX\": 0.5,"; }
    // The capture has to exist before Open, which logs the warning.
    LogCapture log;
    auto& p = Preferences::Instance();
    p.Open(dir / "prefs.json");
    EXPECT_FLOAT_EQ(p.GetFloat("volumeSFX", 1), 1);
    EXPECT_TRUE(log.Contains("could not be read", LogLevel::Warning));
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1) << "the unreadable file is kept, not deleted";
    p.SetFloat("volumeSFX", 0.3f);
    p.Open(dir / "prefs.json");
    EXPECT_FLOAT_EQ(p.GetFloat("volumeSFX", 1), 0.3f);
}

TEST_F(PrefsTest, NumbersTooLargeForTheirTypeReadAsTheDefault) {
    {
        std::ofstream(dir / "prefs.json")
            << R"({"big": 1e20, "wide": 9000000000, "huge": 18446744073709551615, "far": 1e300, "ok": 3})";
    }
    auto& p = Preferences::Instance();
    p.Open(dir / "prefs.json");
    // All three exceed the 32-bit limit of 2147483647, and 1e300 is past the float limit of about
    // 3.4e38. They must give the default, not a wrapped or infinite value.
    EXPECT_EQ(p.GetInt("big", 7), 7);
    EXPECT_EQ(p.GetInt("wide", 7), 7);
    EXPECT_EQ(p.GetInt("huge", 7), 7);
    EXPECT_FLOAT_EQ(p.GetFloat("far", 0.5f), 0.5f);
    EXPECT_EQ(p.GetInt("ok", 7), 3);
    EXPECT_FLOAT_EQ(p.GetFloat("ok", 0.5f), 3.0f);
}
