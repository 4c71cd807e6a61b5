/*
 * Builds the wait entries that coroutines suspend on and starts tasks as routines. The link
 * between the two is the scheduler's current routine: RunInRoutine sets it while a task runs to
 * its first wait, and MakeEntry copies it into each wait. Cancelling that state can therefore end
 * waits that carry no token of their own.
 */
#include "engine/task/Task.h"

#include "engine/log/Log.h"
#include "engine/time/Time.h"

namespace engine {

namespace detail {
void ReportForgottenError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const OperationCanceled&) {
    } catch (const std::exception& e) {
        Log::Error(std::string("Unhandled error in a background task: ") + e.what());
    } catch (...) {
        Log::Error("Unhandled error in a background task");
    }
}
} // namespace detail

namespace {
WaitEntry MakeEntry(WaitKind kind, CancellationToken token) {
    WaitEntry e;
    e.kind = kind;
    e.token = std::move(token);
    e.routine = TaskScheduler::CurrentRoutine();
    return e;
}

// Swallows the routine's own stop; any other error is logged by the forgotten task.
Task<void> RoutineRunner(Task<void> inner) {
    try {
        co_await inner;
    } catch (const OperationCanceled&) {
    }
}
} // namespace

WaitAwaiter NextFrame(CancellationToken token, TaskPhase phase) {
    auto e = MakeEntry(WaitKind::Frame, std::move(token));
    e.phase = phase;
    return WaitAwaiter(std::move(e));
}

WaitAwaiter WaitSeconds(double seconds, CancellationToken token) {
    auto e = MakeEntry(WaitKind::GameTime, std::move(token));
    // The deadline is fixed when the wait is created, not when it is awaited.
    e.until = Time::time() + seconds;
    return WaitAwaiter(std::move(e));
}

WaitAwaiter WaitRealSeconds(double seconds, CancellationToken token) {
    auto e = MakeEntry(WaitKind::RealTime, std::move(token));
    e.until = Time::unscaledTime() + seconds;
    return WaitAwaiter(std::move(e));
}

WaitAwaiter WaitUntil(std::function<bool()> condition, CancellationToken token) {
    auto e = MakeEntry(WaitKind::Condition, std::move(token));
    e.condition = std::make_unique<std::function<bool()>>(std::move(condition));
    return WaitAwaiter(std::move(e));
}

WaitAwaiter WaitWhile(std::function<bool()> condition, CancellationToken token) {
    return WaitUntil([c = std::move(condition)] { return !c(); }, std::move(token));
}

Task<void> WaitFrames(int frames, CancellationToken token) {
    // Zero or negative counts still wait one frame.
    if (frames < 1) frames = 1;
    for (int i = 0; i < frames; ++i)
        co_await NextFrame(token);
}

void RunInRoutine(const std::shared_ptr<CancellationState>& routine,
                  const std::function<Task<void>()>& factory) {
    auto& current = TaskScheduler::CurrentRoutine();
    // Kept because routines can nest: one that starts another gets its own context back
    // afterwards.
    auto previous = current;
    current = routine;
    try {
        RoutineRunner(factory()).Forget();
    } catch (const OperationCanceled&) {
    }
    current = previous;
}

} // namespace engine
