/*
 * Collects pointer and key events as they arrive and turns them into per-frame flags. The Push
 * methods for presses and releases only queue; BeginFrame, called once a frame before the flags
 * are read, merges the queue with due scripted taps and replays it in order. All state sits in the
 * current world's InputState, so each world has its own input and script.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/resources/Resources.h"
#include "engine/time/Time.h"
#include "engine/world/World.h"

namespace engine {

namespace {
InputState& S() {
    return World::Current().input();
}
// One bit per key, so key values must stay below the bit width of unsigned.
unsigned KeyBit(KeyCode key) {
    return 1u << static_cast<unsigned>(key);
}
} // namespace

bool Input::GetPrimaryPointerDown() {
    return S().downThisFrame;
}
bool Input::GetPrimaryPointerUp() {
    return S().upThisFrame;
}
bool Input::GetPrimaryPointer() {
    return S().held;
}
Vec2 Input::PointerPosition() {
    return S().position;
}
bool Input::GetKeyDown(KeyCode key) {
    return key < KeyCode::Count && (S().keysThisFrame & KeyBit(key)) != 0;
}
void Input::PushKeyDown(KeyCode key) {
    if (key < KeyCode::Count) S().queuedKeys |= KeyBit(key);
}

void Input::PushPointerDown(Vec2 pos) {
    S().queued.push_back({true, pos});
}
void Input::PushPointerUp(Vec2 pos) {
    S().queued.push_back({false, pos});
}
void Input::PushPointerMove(Vec2 pos) {
    // Moves take effect at once, unlike presses; a queued press or release sets the position again
    // when BeginFrame replays it.
    S().position = pos;
}
void Input::SetScreenSize(Vec2 size) {
    S().screen = size;
}

void Input::SetScript(std::vector<ScriptedTap> taps) {
    InputState& state = S();
    // BeginFrame stops at the first tap not yet due, so the list must be in time order; the stable
    // sort keeps taps of equal time as written.
    std::stable_sort(taps.begin(), taps.end(), [](auto& a, auto& b) { return a.time < b.time; });
    state.script = std::move(taps);
    state.nextTap = 0;
}

common::Status Input::LoadScript(const std::filesystem::path& file) {
    auto text = Resources::LoadText(file);
    if (!text) return common::Fail("cannot open tap script " + text.Error().message);
    // With exceptions turned off, bad JSON comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded()) return common::Fail("tap script " + file.string() + " is not valid JSON");
    const nlohmann::json* list = &j;
    if (j.is_object()) {
        if (!j.contains("taps"))
            return common::Fail("tap script " + file.string() + " has no \"taps\" array");
        list = &j["taps"];
    }
    if (!list->is_array()) return common::Fail("tap script " + file.string() + ": \"taps\" must be an array");
    std::vector<ScriptedTap> taps;
    for (size_t i = 0; i < list->size(); ++i) {
        const auto& t = (*list)[i];
        ScriptedTap tap;
        if (t.is_number()) {
            tap.time = t.get<double>();
        } else if (t.is_object() && t.contains("time") && t["time"].is_number()) {
            tap.time = t["time"].get<double>();
            if (t.contains("x") && t["x"].is_number()) tap.x = t["x"].get<float>();
            if (t.contains("y") && t["y"].is_number()) tap.y = t["y"].get<float>();
        } else {
            return common::Fail("tap script " + file.string() + ": entry " + std::to_string(i) +
                                " must be a number of seconds or an object with \"time\"");
        }
        if (tap.time < 0)
            return common::Fail("tap script " + file.string() + ": entry " + std::to_string(i) +
                                " has a negative time");
        taps.push_back(tap);
    }
    // Reached only when every entry has passed, so a bad file leaves the running script untouched.
    SetScript(std::move(taps));
    return {};
}

void Input::BeginFrame() {
    InputState& state = S();
    state.downThisFrame = false;
    state.upThisFrame = false;
    state.keysThisFrame = state.queuedKeys;
    state.queuedKeys = 0;
    if (state.releaseScripted) {
        state.releaseScripted = false;
        // Goes in front of this frame's events: if another tap is due now, the old one lifts first
        // and held ends up true. The flag is cleared before the loop below, which may set it
        // again.
        state.queued.insert(state.queued.begin(), {false, state.position});
    }
    double now = Time::unscaledTime();
    // The small margin lets a tap fire in its own frame when rounding leaves the clock a hair
    // short.
    while (state.nextTap < state.script.size() && state.script[state.nextTap].time <= now + 1e-9) {
        const auto& tap = state.script[state.nextTap++];
        // A negative coordinate on either axis puts the tap at the screen's centre.
        Vec2 pos = tap.x < 0 || tap.y < 0 ? state.screen * 0.5f : Vec2{tap.x, tap.y};
        state.queued.push_back({true, pos});
        state.releaseScripted = true; // a scripted tap lifts on the next frame
    }
    // A press and release queued together set both flags and leave held false, so a quick tap
    // between two frames is still seen.
    for (auto& e : state.queued) {
        state.position = e.pos;
        if (e.down) {
            state.downThisFrame = true;
            state.held = true;
        } else {
            state.upThisFrame = true;
            state.held = false;
        }
    }
    state.queued.clear();
}

} // namespace engine
