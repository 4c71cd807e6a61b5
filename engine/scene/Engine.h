#pragma once
// The frame loop of a world. One frame:
//   input -> Start of new components -> fixed steps by accumulator (FixedUpdate, world step and
//   contact notices) -> Update -> update-phase tasks -> tweens -> animators -> LateUpdate ->
//   late-phase tasks -> render -> end of frame (deferred destruction, scene loads).
// Installed modules (physics, animation, rendering, sound, UI) join the loop through hooks.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/time/Clock.h"
#include "engine/world/World.h"

namespace engine {

enum class FramePhase {
    Input,       // poll devices, before anything else
    PhysicsStep, // once per fixed step, after FixedUpdate
    Animators,   // after tweens
    Render,      // after LateUpdate and the late tasks
    EndOfFrame,  // after destruction and scene loads
};

class Engine;

// A place in the frame loop, held by the module that asked for it; it leaves the loop when destroyed.
class FrameHook {
public:
    FrameHook() = default;
    FrameHook(FrameHook&& o) noexcept : loop_(std::exchange(o.loop_, nullptr)), id_(o.id_) {}
    FrameHook& operator=(FrameHook&& o) noexcept;
    FrameHook(const FrameHook&) = delete;
    FrameHook& operator=(const FrameHook&) = delete;
    ~FrameHook() { Remove(); }
    void Remove();

private:
    friend class Engine;
    FrameHook(Engine* loop, int id) : loop_(loop), id_(id) {}
    Engine* loop_ = nullptr;
    int id_ = 0;
};

class Engine {
public:
    // The current world's frame loop.
    static Engine& Instance() { return World::Current().loop(); }
    World& world() const { return world_; }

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
    // Lower order runs first within a phase.
    [[nodiscard]] FrameHook AddHook(FramePhase phase, Hook hook, int order = 0);

    // Real seconds the last frames took to compute (for reports).
    const std::vector<float>& FrameTimes() const { return frameTimes_; }
    void RecordFrameTimes(bool on) { recordFrameTimes_ = on; }

private:
    friend class World;
    friend class FrameHook;
    explicit Engine(World& world);
    void RemoveHook(int id);
    void RunHooks(FramePhase phase);

    World& world_;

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
    int nextHookId_ = 1;
    bool recordFrameTimes_ = false;
    std::vector<float> frameTimes_;
};

} // namespace engine
