#include "engine/scene/Engine.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "engine/task/TaskScheduler.h"
#include "engine/time/Time.h"
#include "engine/tween/detail/TweenManager.h"

namespace engine {

namespace {
// A slow tick runs at most this many physics steps; the rest of the backlog is dropped.
constexpr int kMaxFixedStepsPerFrame = 8;
// After a stall of the real clock a displayed frame catches up at most this many ticks; the rest of
// the stall is dropped, so time slows instead of the loop spiralling into ever longer frames.
constexpr int kMaxCatchUpTicks = 5;
// How early (as a part of a tick) the real clock may run a tick.
constexpr double kEarlyTickFraction = 0.1;
} // namespace

FrameHook& FrameHook::operator=(FrameHook&& o) noexcept {
    if (this != &o) {
        // Gives up the hook held so far first; otherwise it would stay in the loop with no handle
        // left to remove it.
        Remove();
        loop_ = std::exchange(o.loop_, nullptr);
        id_ = o.id_;
    }
    return *this;
}

void FrameHook::Remove() {
    // Clearing the pointer makes a second Remove, or the destructor after it, do nothing.
    if (loop_) std::exchange(loop_, nullptr)->RemoveHook(id_);
}

Engine::Engine(World& world) : world_(world) {
    UseSimulatedClock();
}

void Engine::UseSimulatedClock() {
    auto sim = std::make_unique<SimulatedClock>();
    simulated_ = sim.get();
    clock_ = std::move(sim);
    lastNow_ = clock_->Now();
    tickAccumulator_ = 0;
}

void Engine::UseRealClock() {
    UseClock(std::make_unique<RealClock>());
}

void Engine::UseClock(std::unique_ptr<Clock> clock) {
    clock_ = std::move(clock);
    simulated_ = nullptr;
    lastNow_ = clock_->Now();
    tickAccumulator_ = 0;
}

void Engine::SetTickSeconds(double seconds) {
    if (seconds > 0) tick_ = seconds;
}

FrameHook Engine::AddHook(FramePhase phase, Hook hook, int order) {
    int id = nextHookId_++;
    hooks_.push_back({id, phase, order, std::move(hook)});
    // Stable, so hooks with equal phase and order run in the order they were added.
    std::stable_sort(hooks_.begin(), hooks_.end(), [](const HookEntry& a, const HookEntry& b) {
        return a.phase != b.phase ? a.phase < b.phase : a.order < b.order;
    });
    return FrameHook(this, id);
}

void Engine::RemoveHook(int id) {
    hooks_.erase(
        std::remove_if(hooks_.begin(), hooks_.end(), [id](const HookEntry& h) { return h.id == id; }),
        hooks_.end());
}

void Engine::RunHooks(FramePhase phase) {
    // Hooks may add or remove hooks; walk a copy of the phase's list.
    std::vector<Hook> run;
    // A hook added during the phase is not in the copy and waits for the phase's next run.
    for (auto& h : hooks_)
        if (h.phase == phase) run.push_back(h.hook);
    for (auto& h : run)
        h();
}

void Engine::Step() {
    auto started = std::chrono::steady_clock::now();
    if (simulated_) simulated_->Advance(simulatedFrame_);
    double now = clock_->Now();
    tickAccumulator_ += now - lastNow_;
    lastNow_ = now;
    int ticks = 0;
    // The simulated clock never stalls: every tick it is due runs, exactly. The real one catches up a
    // little, and a tick that is nearly due runs now, so a display close to the tick rate shows one
    // tick a frame instead of an uneven none-or-two; the time taken early is given back later.
    const int most = simulated_ ? std::numeric_limits<int>::max() : kMaxCatchUpTicks;
    const double early = simulated_ ? 1e-9 : tick_ * kEarlyTickFraction;
    while (tickAccumulator_ + early >= tick_ && ticks < most && !quit_) {
        tickAccumulator_ -= tick_;
        ++ticks;
        Tick();
    }
    if (ticks == most && tickAccumulator_ >= tick_) tickAccumulator_ = 0;
    Render();
    if (recordFrameTimes_)
        frameTimes_.push_back(
            std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count());
}

void Engine::Tick() {
    ++ticks_;
    Time::BeginFrame(tick_);

    auto& scenes = world_.scenes();
    auto& tasks = world_.tasks();

    // Devices push their events first, then the tick's pointer state is settled.
    RunHooks(FramePhase::Input);
    Input::BeginFrame();
    scenes.RunStart();

    accumulator_ += Time::deltaTime();
    float step = Time::fixedDeltaTime();
    int steps = 0;
    while (accumulator_ + 1e-9 >= step && steps < kMaxFixedStepsPerFrame) {
        accumulator_ -= step;
        ++steps;
        Time::SetInFixedStep(true);
        scenes.RunFixedUpdate();
        RunHooks(FramePhase::PhysicsStep);
        Time::SetInFixedStep(false);
    }
    if (steps == kMaxFixedStepsPerFrame && accumulator_ > step) accumulator_ = 0;

    scenes.RunUpdate();
    tasks.Run(TaskPhase::Update);
    world_.tweens().Update(Time::deltaTime(), Time::unscaledDeltaTime());
    RunHooks(FramePhase::Animators);
    scenes.RunLateUpdate();
    tasks.Run(TaskPhase::Late);
    RunHooks(FramePhase::Late);
    scenes.EndOfFrame();
    RunHooks(FramePhase::EndOfFrame);
}

void Engine::Render() {
    RunHooks(FramePhase::Render);
}

void Engine::StepFrames(int frames) {
    for (int i = 0; i < frames && !quit_; ++i)
        Step();
}

void Engine::StepSeconds(double seconds) {
    // The tolerance avoids an extra frame when summed frame times land just under the target.
    double end = Time::unscaledTime() + seconds - 1e-9;
    while (Time::unscaledTime() < end && !quit_)
        Step();
}

void Engine::Run() {
    RunFor(-1);
}

void Engine::RunFor(double seconds) {
    double start = clock_->Now();
    // A negative duration means no time limit, which is how Run calls it.
    while (!quit_ && (seconds < 0 || clock_->Now() - start < seconds - 1e-9)) {
        auto frameStart = std::chrono::steady_clock::now();
        Step();
        if (!simulated_ && targetFrameRate_ > 0) {
            auto frame = std::chrono::duration<double>(1.0 / targetFrameRate_);
            // The deadline counts from the frame's start, so at 60 frames per second a 5 ms frame
            // sleeps about 11.7 ms and an overlong one does not sleep.
            std::this_thread::sleep_until(frameStart +
                                          std::chrono::duration_cast<std::chrono::nanoseconds>(frame));
        }
    }
}

} // namespace engine
