/*
 * Exercises the static Application calls and the haptic presets without a display, where their
 * effects can be read back. The fixture gives each of its tests a fresh World and insists that SDL
 * video is not initialised. The clipboard, URL and screen sleep tests write through one call and
 * read through its counterpart, with a LogCapture showing what was logged for URLs. The rumble
 * test needs no world and expects a log free of warnings.
 */
#include "engine/app/Application.h"
#include "engine/app/HapticPresets.h"
#include "engine/log/Log.h"
#include "engine/world/World.h"

#include <SDL.h>
#include <climits>
#include <gtest/gtest.h>

namespace engine {
namespace {

bool HasWarningOrError(const LogCapture& log) {
    for (const auto& line : log.Lines())
        if (line.level != LogLevel::Info) return true;
    return false;
}

// What the application keeps, it keeps in the current world.
class HeadlessApplication : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so the tests never run with video
    // up.
    void SetUp() override {
        ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "these tests run without a display";
    }
    World world;
};

TEST(ApplicationIdentity, PlatformNamesTheSystemItRunsOn) {
#if defined(__linux__)
    EXPECT_EQ(Application::Platform(), "Linux");
#endif
}

TEST_F(HeadlessApplication, ClipboardIsKeptInMemory) {
    Application::SetClipboardText("https://example.org/store");
    EXPECT_EQ(Application::ClipboardText(), "https://example.org/store");
    // Without a display, sharing puts the text on the clipboard, replacing the URL stored above.
    EXPECT_TRUE(Application::ShareText("shared text", "Share App"));
    EXPECT_EQ(Application::ClipboardText(), "shared text");
    Application::SetClipboardText("");
    EXPECT_EQ(Application::ClipboardText(), "");
}

TEST_F(HeadlessApplication, OpenUrlIsLoggedAndRemembered) {
    LogCapture log;
    EXPECT_TRUE(Application::OpenURL("https://example.org/app?id=1"));
    EXPECT_EQ(Application::LastOpenedURL(), "https://example.org/app?id=1");
    EXPECT_TRUE(log.Contains("https://example.org/app?id=1", LogLevel::Info));

    // The cases cover other schemes, empty text, a scheme with no host, and a space or a newline
    // inside the address. Each refusal must leave the remembered URL as it was.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "", "https://", "http://a b",
                                "market://details?id=x", "https://x\n--flag"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(Application::OpenURL(refused));
        EXPECT_EQ(Application::LastOpenedURL(), "https://example.org/app?id=1");
    }
    EXPECT_TRUE(log.Contains("Refused", LogLevel::Warning));
}

TEST_F(HeadlessApplication, ScreenSleepIsRemembered) {
    Application::SetScreenSleep(true);
    EXPECT_TRUE(Application::IsScreenNeverSleeping());
    Application::SetScreenSleep(false);
    EXPECT_FALSE(Application::IsScreenNeverSleeping());
}

TEST(HapticPresets, EveryNumberedPresetRumblesAndOthersDoNot) {
    for (int preset = 0; preset <= 8; ++preset) {
        SCOPED_TRACE(preset);
        const auto setup = HapticPresetRumble(preset);
        ASSERT_TRUE(setup.has_value());
        EXPECT_GT(setup->milliseconds, 0u);
        // Testing the sum lets a preset drive one of the two motors alone.
        EXPECT_GT(setup->lowFrequency + setup->highFrequency, 0);
    }
    for (int none : {-1, 9, 100, INT_MIN, INT_MAX})
        EXPECT_FALSE(HapticPresetRumble(none).has_value()) << none;
}

TEST(Rumble, WithoutAControllerNothingHappens) {
    LogCapture log;
    // Runs one past each end of the presets 0 to 8, so unknown numbers must be ignored quietly
    // too.
    for (int preset = -1; preset <= 9; ++preset)
        Application::Rumble(preset);

    // With the controller subsystem up but nothing plugged in.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        Application::Rumble(static_cast<int>(HapticPreset::RigidImpact));
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    EXPECT_FALSE(HasWarningOrError(log));
}

} // namespace
} // namespace engine
