#pragma once
// The frame loop of a world. Everything that decides what happens advances in ticks of one fixed
// length (1/60 s), whatever the display does, so a run plays the same at 30 or 144 frames a second
// and after a stall. One tick:
//   input -> Start of new components -> fixed steps by accumulator (FixedUpdate, world step and
//   contact notices) -> Update -> update-phase tasks -> tweens -> animators -> LateUpdate ->
//   late-phase tasks -> end of frame (deferred destruction, scene loads).
// One displayed frame runs the ticks that its clock says are due (none, one or several) and then
// draws the newest state once. Installed modules (physics, animation, rendering, sound, UI) join the
// loop through hooks.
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
    Late,        // each tick, after LateUpdate and the late tasks, before the end of the tick
    Render,      // once a displayed frame, after the frame's ticks
    EndOfFrame,  // each tick, after destruction and scene loads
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
    // A clock that runs on its own like the real one (tests stall it at will).
    void UseClock(std::unique_ptr<Clock> clock);
    bool IsSimulated() const { return simulated_ != nullptr; }
    // Length of a displayed frame: what the simulated clock advances by per Step(). A frame shorter
    // than a tick sometimes runs no tick; a longer one runs several.
    void SetSimulatedFrameTime(double seconds) { simulatedFrame_ = seconds > 0 ? seconds : tick_; }
    double SimulatedFrameTime() const { return simulatedFrame_; }
    // Length of one tick of the simulation.
    void SetTickSeconds(double seconds);
    double TickSeconds() const { return tick_; }
    // Ticks run since the world was made.
    unsigned long long Ticks() const { return ticks_; }

    // One displayed frame: the clock advances (the simulated one by the simulated frame time), the
    // ticks now due run, then the newest state is drawn.
    void Step();
    void StepFrames(int frames);
    // Frames until at least the given simulated seconds have passed.
    void StepSeconds(double seconds);
    // Exactly one tick, without drawing.
    void Tick();
    // Draws the newest state.
    void Render();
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
    double tick_ = 1.0 / 60.0;
    double simulatedFrame_ = 1.0 / 60.0;
    double lastNow_ = 0;
    double tickAccumulator_ = 0; // clock time not yet run as ticks
    double accumulator_ = 0;     // game time not yet run as physics steps
    unsigned long long ticks_ = 0;
    bool quit_ = false;
    int targetFrameRate_ = 60;
    std::vector<HookEntry> hooks_;
    int nextHookId_ = 1;
    bool recordFrameTimes_ = false;
    std::vector<float> frameTimes_;
};

} // namespace engine
