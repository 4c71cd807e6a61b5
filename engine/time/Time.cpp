/*
 * Gives static access to the current world's TimeState, which BeginFrame moves forward by one
 * frame per call.
 */
#include "engine/time/Time.h"

#include <algorithm>

#include "engine/world/World.h"

namespace engine {

namespace {
TimeState& S() {
    return World::Current().time();
}
// A long stall (a debugger, a slow load) must not throw the game forward by seconds.
constexpr double kMaxDelta = 0.1;
} // namespace

float Time::deltaTime() {
    const TimeState& s = S();
    // Only this reading switches during a fixed step; unscaledDeltaTime keeps the frame's value.
    return s.inFixed ? s.fixedDeltaTime : s.deltaTime;
}
float Time::unscaledDeltaTime() {
    return S().unscaledDeltaTime;
}
double Time::time() {
    return S().time;
}
double Time::unscaledTime() {
    return S().unscaledTime;
}
float Time::timeScale() {
    return S().timeScale;
}
void Time::SetTimeScale(float scale) {
    // Zero stops game time; a negative scale is raised to zero, so time can't run backwards.
    S().timeScale = std::max(0.0f, scale);
}
float Time::fixedDeltaTime() {
    return S().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float step) {
    S().fixedDeltaTime = std::max(0.0001f, step);
}
unsigned long long Time::frameCount() {
    return S().frameCount;
}
bool Time::inFixedTimeStep() {
    return S().inFixed;
}

void Time::BeginFrame(double realDelta) {
    TimeState& state = S();
    // Both clocks advance by the clamped value: a 0.5 s stall at scale 2 adds 0.1 to unscaledTime
    // and 0.2 to time.
    realDelta = std::clamp(realDelta, 0.0, kMaxDelta);
    state.unscaledDeltaTime = static_cast<float>(realDelta);
    state.deltaTime = static_cast<float>(realDelta * state.timeScale);
    state.unscaledTime += realDelta;
    state.time += realDelta * state.timeScale;
    ++state.frameCount;
}

void Time::SetInFixedStep(bool on) {
    S().inFixed = on;
}

} // namespace engine
