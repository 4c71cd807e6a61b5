#include "engine/time/Time.h"

#include <algorithm>

namespace engine {

namespace {
struct TimeState {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    double time = 0;
    double unscaledTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    unsigned long long frameCount = 0;
    bool inFixed = false;
};
TimeState state;
// A long stall (a debugger, a slow load) must not throw the game forward by seconds.
constexpr double kMaxDelta = 0.1;
} // namespace

float Time::deltaTime() { return state.inFixed ? state.fixedDeltaTime : state.deltaTime; }
float Time::unscaledDeltaTime() { return state.unscaledDeltaTime; }
double Time::time() { return state.time; }
double Time::unscaledTime() { return state.unscaledTime; }
float Time::timeScale() { return state.timeScale; }
void Time::SetTimeScale(float scale) { state.timeScale = std::max(0.0f, scale); }
float Time::fixedDeltaTime() { return state.fixedDeltaTime; }
void Time::SetFixedDeltaTime(float step) { state.fixedDeltaTime = std::max(0.0001f, step); }
unsigned long long Time::frameCount() { return state.frameCount; }
bool Time::inFixedTimeStep() { return state.inFixed; }

void Time::BeginFrame(double realDelta) {
    realDelta = std::clamp(realDelta, 0.0, kMaxDelta);
    state.unscaledDeltaTime = static_cast<float>(realDelta);
    state.deltaTime = static_cast<float>(realDelta * state.timeScale);
    state.unscaledTime += realDelta;
    state.time += realDelta * state.timeScale;
    ++state.frameCount;
}

void Time::SetInFixedStep(bool on) { state.inFixed = on; }

void Time::Reset() { state = TimeState{}; }

} // namespace engine
