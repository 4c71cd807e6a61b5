#pragma once
// What the game asks of the device it runs on: version, platform, a device id, opening links,
// quitting, the clipboard, screen sleep, frame rate and controller rumble. Headless runs and tests
// have no display: SDL's video and controller functions are only touched once their subsystem is
// up, and the clipboard, screen-sleep state and opened links are then kept in memory.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class Application {
public:
    // The CMake project version.
    static std::string Version();
    // "Linux", "Windows", "macOS", "Android", "iOS" or SDL's name for anything else.
    static std::string Platform();

    // The current world's user data folder, where a device id without a machine id is kept. The
    // calls below that keep state keep it in the current world (there must be one).
    static void SetUserDataDir(std::filesystem::path folder);
    static std::filesystem::path UserDataDir();
    // Stable across runs, never the raw machine id (see DeviceId.h).
    static std::string DeviceId();

    // Hands an http or https link to the system browser; other schemes are refused, as a link may
    // come from outside. Headless: logged and remembered. False when refused or when it failed.
    static bool OpenURL(std::string_view url);
    static std::string LastOpenedURL();

    static void Quit();

    static std::string ClipboardText();
    static void SetClipboardText(std::string text);
    // The desktop's share: the text goes to the clipboard and a line confirms it.
    static bool ShareText(std::string_view text, std::string_view title);

    // never = true keeps the screen awake.
    static void SetScreenSleep(bool never);
    static bool IsScreenNeverSleeping();
    // Applies the remembered screen-sleep state; the window calls it once its video is up.
    static void OnVideoStarted();

    static void SetTargetFrameRate(int framesPerSecond);
    static int TargetFrameRate();

    // Plays a numbered haptic preset (HapticPresets.h) on the first opened game controller;
    // without one, or for an unknown preset, nothing happens.
    static void Rumble(int preset);
};

} // namespace engine
