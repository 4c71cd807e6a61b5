/*
 * Carries out the game's requests to the device through SDL when the needed subsystem is up, and
 * otherwise falls back on what is remembered in the current world's AppState. Requests that
 * outlast a call, such as the clipboard text and the screen-sleep wish, are stored there even with
 * a display. A sleep wish made before the video is up takes effect when OnVideoStarted is called.
 */
#include "engine/app/Application.h"

#include "engine/app/DeviceId.h"
#include "engine/app/HapticPresets.h"
#include "engine/log/Log.h"
#include "engine/world/World.h"

#include <SDL.h>
#include <algorithm>
#include <cctype>
#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace engine {
namespace {

// Each world's: its user folder and the device id kept there, the links it opened, its clipboard and
// screen-sleep wish while there is no display. Worlds side by side (the lab, the verifier) then keep
// apart what each asked of the device; a window's world hands the wishes on to SDL.
struct AppState {
    std::filesystem::path userDataDir;
    // Empty until DeviceId() computes it, and emptied again when the user folder changes.
    std::string deviceId;
    std::string lastOpenedUrl;
    std::string clipboard;
    bool neverSleep = false;
};

AppState& State() {
    return World::Current().Local<AppState>();
}

// A link may come from outside; its control characters must not forge log lines.
std::string Printable(std::string_view text) {
    // The cut at 512 bytes keeps an overlong link from flooding the log.
    std::string out(text.substr(0, 512));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

bool VideoIsUp() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

bool IsWebLink(std::string_view url) {
    // Spaces and control characters are refused anywhere in the link; bytes from 0x80 up pass, as
    // the comparison is unsigned.
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x21 || c == 0x7F; }))
        return false;
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The size tests demand at least one character after the prefix, so a bare scheme is refused.
    // The prefix is compared in lower case, so its spelling in capitals is accepted too.
    return (lower.rfind("https://", 0) == 0 && url.size() > 8) ||
           (lower.rfind("http://", 0) == 0 && url.size() > 7);
}

SDL_GameController* FirstOpenedController() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        // SDL finds a controller by instance id only if it has been opened already, so one that is
        // merely plugged in is passed over. The loop index is a device index and has to be
        // translated first.
        if (SDL_GameController* controller =
                SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i)))
            return controller;
    }
    return nullptr;
}

} // namespace

std::string Application::Version() {
    return TUMBRA_VERSION;
}

// Android is tested before Linux because its compilers define __linux__ as well.
std::string Application::Platform() {
#if defined(__ANDROID__)
    return "Android";
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
    return "iOS";
#else
    return "macOS";
#endif
#elif defined(_WIN32)
    return "Windows";
#elif defined(__linux__)
    return "Linux";
#else
    return SDL_GetPlatform();
#endif
}

void Application::SetUserDataDir(std::filesystem::path folder) {
    auto& s = State();
    if (folder != s.userDataDir) s.deviceId.clear(); // the kept id may live in the new folder
    s.userDataDir = std::move(folder);
}

std::filesystem::path Application::UserDataDir() {
    return State().userDataDir;
}

std::string Application::DeviceId() {
    auto& s = State();
    // Later calls answer from the cache, which also keeps a random id the same through the run
    // when it could not be written to disk.
    if (s.deviceId.empty()) {
        std::string id = ComputeDeviceId("/etc/machine-id", s.userDataDir);
        if (id.empty()) id = ComputeDeviceId("/var/lib/dbus/machine-id", s.userDataDir);
        s.deviceId = std::move(id);
    }
    return s.deviceId;
}

bool Application::OpenURL(std::string_view url) {
    if (!IsWebLink(url)) {
        Log::Warning("Refused to open '" + Printable(url) + "': only http and https links are opened");
        return false;
    }
    // Stored before the attempt, so LastOpenedURL() also names a link the system failed to open; a
    // refused link leaves the earlier one in place.
    State().lastOpenedUrl = std::string(url);
    if (!VideoIsUp()) {
        Log::Info("Open URL (no display): " + std::string(url));
        return true;
    }
    // SDL needs a terminating zero, which a string_view does not promise.
    const std::string text(url);
    if (SDL_OpenURL(text.c_str()) != 0) {
        Log::Warning("The link " + text + " could not be opened: " + SDL_GetError());
        return false;
    }
    Log::Info("Opened URL: " + text);
    return true;
}

std::string Application::LastOpenedURL() {
    return State().lastOpenedUrl;
}

std::string Application::ClipboardText() {
    if (VideoIsUp()) {
        if (char* text = SDL_GetClipboardText()) {
            // SDL hands over ownership of the buffer, so it is copied and then released with
            // SDL_free.
            std::string copy(text);
            SDL_free(text);
            return copy;
        }
    }
    return State().clipboard;
}

void Application::SetClipboardText(std::string text) {
    if (VideoIsUp() && SDL_SetClipboardText(text.c_str()) != 0)
        Log::Warning(std::string("The clipboard could not be set: ") + SDL_GetError());
    // Kept even when SDL refused the text, so ClipboardText() can answer from it without a
    // display. The move comes last because SDL reads the text above.
    State().clipboard = std::move(text);
}

bool Application::ShareText(std::string_view text, std::string_view title) {
    SetClipboardText(std::string(text));
    Log::Info(std::string(title) + ": copied to the clipboard: " + std::string(text));
    return true;
}

void Application::SetScreenSleep(bool never) {
    State().neverSleep = never;
    // Applies the wish at once when the video is up; otherwise this returns without effect and the
    // wish waits in the state.
    OnVideoStarted();
}

bool Application::IsScreenNeverSleeping() {
    return State().neverSleep;
}

void Application::OnVideoStarted() {
    if (!VideoIsUp()) return;
    if (IsScreenNeverSleeping()) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

void Application::Rumble(int preset) {
    const auto setup = HapticPresetRumble(preset);
    // Unknown presets stop here, and so does a run without the controller subsystem, before the
    // device list is walked.
    if (!setup || SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
    SDL_GameController* controller = FirstOpenedController();
    if (!controller) return;
    // A controller without motors answers with an error; vibration is a nicety, so it stays quiet.
    SDL_GameControllerRumble(controller, setup->lowFrequency, setup->highFrequency, setup->milliseconds);
}

} // namespace engine
