#pragma once
// The primary pointer (a touch or the left mouse button): whether it went down this frame, whether it
// is held, and where it is, in window pixels. Devices (the window) push events; a script of taps at
// given seconds of the engine clock drives headless runs and tests.
#include <filesystem>
#include <string>
#include <vector>

#include "common/Result.h"
#include "engine/math/Vector.h"

namespace engine {

struct ScriptedTap {
    double time = 0;      // seconds since the start (unscaled engine time)
    float x = -1, y = -1; // window pixels; negative: the screen centre
};

// Keyboard keys that can be asked about; the window forwards these.
enum class KeyCode : unsigned { Space, UpArrow, Count };

struct PointerEvent {
    bool down;
    Vec2 pos;
};

// A world's pointer: this frame's state, the events waiting for the next frame, the tap script.
struct InputState {
    std::vector<PointerEvent> queued;
    bool downThisFrame = false;
    bool upThisFrame = false;
    bool held = false;
    Vec2 position{};
    Vec2 screen{};
    std::vector<ScriptedTap> script;
    size_t nextTap = 0;
    bool releaseScripted = false;
    unsigned queuedKeys = 0; // one bit a KeyCode
    unsigned keysThisFrame = 0;
};

// The current world's pointer.
class Input {
public:
    static bool GetPrimaryPointerDown(); // went down this frame
    static bool GetPrimaryPointerUp();   // went up this frame
    static bool GetPrimaryPointer();     // held
    static Vec2 PointerPosition();
    static bool GetKeyDown(KeyCode key); // went down this frame (held-key repeats do not count)

    // From the window's event pump.
    static void PushPointerDown(Vec2 pos);
    static void PushPointerUp(Vec2 pos);
    static void PushPointerMove(Vec2 pos);
    static void PushKeyDown(KeyCode key);
    // Taps that land at the given times.
    static void SetScript(std::vector<ScriptedTap> taps);
    // {"taps": [1.5, {"time": 3, "x": 100, "y": 200}]} or a bare array; a file that cannot be read or
    // is malformed leaves the script as it was.
    static common::Status LoadScript(const std::filesystem::path& file);
    // Screen centre used for taps without a position.
    static void SetScreenSize(Vec2 size);

    static void BeginFrame();
};

} // namespace engine
