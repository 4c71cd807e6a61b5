/*
 * Drives input without a window, by a timed tap script and by pushed key events, and steps the
 * engine to see on which frame each press shows. Input given between frames takes effect when the
 * next Step begins, so the tests step before they query. Bad script files are also loaded, to
 * check the error and that the old script survives.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
namespace fs = std::filesystem;

using InputTest = EngineTest;

TEST_F(InputTest, ScriptedTapsGoDownOnTheirFrameAndLiftOnTheNext) {
    Input::SetScript({{0.5, -1, -1}, {0.5, 10, 20}, {1.0, 30, 40}});
    int downs = 0;
    double firstDownAt = -1;
    // 70 frames of 1/60 s reach about 1.17 s, past the last tap at 1.0.
    for (int i = 0; i < 70; ++i) {
        eng().Step();
        if (Input::GetPrimaryPointerDown()) {
            ++downs;
            if (firstDownAt < 0) firstDownAt = Time::unscaledTime();
        }
    }
    EXPECT_EQ(downs, 2) << "two taps in one frame count as one press";
    EXPECT_NEAR(firstDownAt, 0.5, 1.0 / 60 + 1e-6);
    EXPECT_EQ(Input::PointerPosition(), (Vec2{30, 40}));

    // A script that cannot be used is a failure that names the problem, never a crash, and the taps
    // already loaded stay.
    const fs::path dir = fs::temp_directory_path() / ("tumbra-taps-" + std::to_string(::getpid()));
    // A folder with a file's name, to test a path that exists but cannot be read as a script.
    fs::create_directories(dir / "folder.json");
    { std::ofstream(dir / "bad.json") << "{\"taps\": [1, \"soon\"]}"; }
    struct Refused {
        const char* file;
        const char* says;
    };
    // Entries count from 0, so in bad.json the text after the number 1 is entry 1.
    for (const Refused& c : {Refused{"bad.json", "entry 1"}, Refused{"missing.json", "not found"},
                             Refused{"folder.json", "folder"}}) {
        auto loaded = Input::LoadScript(dir / c.file);
        ASSERT_FALSE(loaded) << c.file;
        EXPECT_NE(loaded.Error().message.find(c.says), std::string::npos) << loaded.Error().message;
    }
    fs::remove_all(dir);
    // Playing the taps did not remove them, and the failed loads did not replace them.
    EXPECT_EQ(World::Current().input().script.size(), 3u);
}

TEST_F(InputTest, AKeyIsDownForTheOneFrameAfterItWasPressed) {
    Input::PushKeyDown(KeyCode::Space);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space)) << "not before the frame begins";
    eng().Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::UpArrow));
    EXPECT_FALSE(Input::GetPrimaryPointerDown()) << "a key is not a touch";
    eng().Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    // Count is not a key, and asking for it must simply answer false.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Count));
}
