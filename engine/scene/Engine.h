#pragma once
// The frame loop of the engine's single world. One frame:
//   input -> Start of new components -> fixed steps by accumulator (FixedUpdate, world step and
//   contact notices) -> Update -> update-phase tasks -> tweens -> animators -> LateUpdate ->
//   late-phase tasks -> render -> end of frame (deferred destruction, scene loads).
// Modules (input, physics, animation, rendering) join the loop through hooks.
#include <functional>
#include <memory>
#include <vector>

#include "engine/time/Clock.h"

namespace engine {

enum class FramePhase {
    Input,       // poll devices, before anything else
    PhysicsStep, // once per fixed step, after FixedUpdate
    Animators,   // after tweens
    Render,      // after LateUpdate and the late tasks
    EndOfFrame,  // after destruction and scene loads
};

class Engine {
public:
    static Engine& Instance();

    // Tests and headless runs use the simulated clock (the default); the window uses the real one.
    void UseSimulatedClock();
    void UseRealClock();
    bool IsSimulated() const { return simulated_ != nullptr; }
    // Frame length the simulated clock advances by per Step().
    void SetSimulatedFrameTime(double seconds) { simulatedFrame_ = seconds; }
    double SimulatedFrameTime() const { return simulatedFrame_; }

    // One frame. With the simulated clock, the clock advances by the simulated frame time first.
    void Step();
    void StepFrames(int frames);
    // Frames until at least the given simulated seconds have passed.
    void StepSeconds(double seconds);
    // Runs frames until quit is requested (real clock: paced to the target frame rate).
    void Run();
    // Runs for a number of seconds of the clock, or until quit.
    void RunFor(double seconds);

    void RequestQuit() { quit_ = true; }
    bool IsQuitRequested() const { return quit_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    int TargetFrameRate() const { return targetFrameRate_; }

    using Hook = std::function<void()>;
    // Returns an id for RemoveHook. Lower order runs first within a phase.
    int AddHook(FramePhase phase, Hook hook, int order = 0);
    void RemoveHook(int id);

    // Tears the world down: every object, scene, task and tween (tests, shutdown). Hooks stay; modules
    // that keep their own state clear it in a reset hook.
    void Reset();
    void AddResetHook(Hook hook) { resetHooks_.push_back(std::move(hook)); }

    // Real seconds the last frames took to compute (for reports).
    const std::vector<float>& FrameTimes() const { return frameTimes_; }
    void RecordFrameTimes(bool on) { recordFrameTimes_ = on; }

private:
    Engine();
    void RunHooks(FramePhase phase);

    struct HookEntry {
        int id;
        FramePhase phase;
        int order;
        Hook hook;
    };
    std::unique_ptr<Clock> clock_;
    SimulatedClock* simulated_ = nullptr;
    double simulatedFrame_ = 1.0 / 60.0;
    double lastNow_ = 0;
    double accumulator_ = 0;
    bool quit_ = false;
    int targetFrameRate_ = 60;
    std::vector<HookEntry> hooks_;
    std::vector<Hook> resetHooks_;
    int nextHookId_ = 1;
    bool recordFrameTimes_ = false;
    std::vector<float> frameTimes_;
};

} // namespace engine
