#pragma once
// Resumes suspended coroutines from the frame loop: after a frame, after seconds of game or real
// time, or once a condition holds (checked once per frame). Waits whose token or routine is cancelled
// resume at once with OperationCanceled.
#include "engine/task/detail/Coroutine.h"
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "engine/task/Cancellation.h"
#include "engine/world/World.h"

namespace engine {

enum class TaskPhase { Update, Late };

enum class WaitKind { Frame, GameTime, RealTime, Condition };

// What a resumed wait learns besides "due": that it was cancelled, or the error its condition threw.
struct WaitOutcome {
    bool cancelled = false;
    std::exception_ptr error;
};

struct WaitEntry {
    std::coroutine_handle<> handle;
    WaitKind kind = WaitKind::Frame;
    TaskPhase phase = TaskPhase::Update;
    double until = 0;             // game or real seconds
    unsigned long long frame = 0; // frame count when the wait began
    // Kept out of line: most waits are frame or time waits and the entry stays small.
    std::unique_ptr<std::function<bool()>> condition;
    CancellationToken token;
    std::shared_ptr<CancellationState> routine; // the routine the waiting code belongs to
    WaitOutcome* outcome = nullptr;             // filled in before the wait is resumed
};

class TaskScheduler {
public:
    // The current world's scheduler.
    static TaskScheduler& Instance() { return World::Current().tasks(); }

    void Add(WaitEntry entry);
    // Resumes every wait of the phase that is due; waits added meanwhile wait for the next pass.
    void Run(TaskPhase phase);
    // Resumes every cancelled wait right away (CancellationState::Cancel calls it).
    void OnCancelled();
    // Ends every wait with OperationCanceled (shutdown and tests); gives up after a few rounds on
    // routines that keep waiting after being cancelled.
    void CancelAll();
    size_t PendingCount() const { return entries_[0].size() + entries_[1].size(); }
    static bool IsCancelledNow(const WaitEntry& e) { return IsCancelled(e); }

    // The routine whose code is running now in the current world; waits started now belong to it.
    static std::shared_ptr<CancellationState>& CurrentRoutine() { return Instance().currentRoutine_; }

private:
    friend class World;
    TaskScheduler() = default;
    bool IsDue(const WaitEntry& e) const;
    static bool ConditionDue(WaitEntry& e);
    static bool IsCancelled(const WaitEntry& e);
    void Resume(WaitEntry& e, bool cancelled);

    std::vector<WaitEntry> entries_[2]; // by phase
    std::vector<WaitEntry> batch_;
    std::shared_ptr<CancellationState> currentRoutine_;
};

} // namespace engine
