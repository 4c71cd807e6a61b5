/*
 * Feeds scripted taps and key presses into Input and checks in which frame the game sees them.
 * Input is queued first and takes effect when the next Step begins; a press then reads as down for
 * that one frame.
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
    // At 60 frames a second 70 frames last about 1.17 s, enough to pass the tap at 1.0 s.
    for (int i = 0; i < 70; ++i) {
        eng().Step();
        if (Input::GetPrimaryPointerDown()) {
            ++downs;
            if (firstDownAt < 0) firstDownAt = Time::unscaledTime();
        }
    }
    EXPECT_EQ(downs, 2) << "two taps in one frame count as one press";
    // A tap lands on a frame boundary, so it may come up to one frame away from its time.
    EXPECT_NEAR(firstDownAt, 0.5, 1.0 / 60 + 1e-6);
    EXPECT_EQ(Input::PointerPosition(), (Vec2{30, 40}));

    std::string error;
    const fs::path dir = fs::temp_directory_path();
    // The process id keeps test runs going on at the same time from sharing the file.
    const fs::path bad = dir / ("tumbra-taps-" + std::to_string(::getpid()) + ".json");
    { std::ofstream(bad) << "{\"taps\": [1, \"soon\"]}"; }
    // The block above closes the stream, so the file is complete before it is read.
    EXPECT_FALSE(Input::LoadScript(bad, error));
    fs::remove(bad);
    // Entries count from 0: the number 1 is accepted and "soon" is the one reported.
    EXPECT_NE(error.find("entry 1"), std::string::npos) << error;
    EXPECT_FALSE(Input::LoadScript(dir / "tumbra-no-such-taps.json", error));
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
    // Count is the end marker of the keys, not a key, and must simply read as not pressed.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Count));
}
