#include "engine/task/TaskScheduler.h"

#include "engine/time/Time.h"

namespace engine {

namespace {
// Frame times summed in floating point land a hair short of whole seconds; without this slack a wait
// due on that frame would end one frame late.
constexpr double kDueSlack = 1e-6;
} // namespace

void TaskScheduler::Add(WaitEntry entry) {
    entry.frame = Time::frameCount();
    entries_[static_cast<int>(entry.phase)].push_back(std::move(entry));
}

bool TaskScheduler::IsCancelled(const WaitEntry& e) {
    return e.token.IsCancellationRequested() || (e.routine && e.routine->IsCancelled());
}

bool TaskScheduler::IsDue(const WaitEntry& e) const {
    switch (e.kind) {
    case WaitKind::Frame:
        return Time::frameCount() > e.frame;
    case WaitKind::GameTime:
        return Time::time() + kDueSlack >= e.until;
    case WaitKind::RealTime:
        return Time::unscaledTime() + kDueSlack >= e.until;
    case WaitKind::Condition:
        return !e.condition || (*e.condition)();
    }
    return true;
}

bool TaskScheduler::ConditionDue(WaitEntry& e) {
    try {
        return !e.condition || (*e.condition)();
    } catch (...) {
        // A condition that throws ends its own wait with the error, not the frame loop.
        if (e.outcome) e.outcome->error = std::current_exception();
        return true;
    }
}

void TaskScheduler::Resume(WaitEntry& e, bool cancelled) {
    if (cancelled && e.outcome) e.outcome->cancelled = true;
    auto& current = currentRoutine_;
    auto handle = e.handle;
    if (!e.routine && !current) {
        handle.resume();
        return;
    }
    auto previous = std::move(current);
    current = std::move(e.routine);
    handle.resume();
    currentRoutine_ = std::move(previous);
}

void TaskScheduler::Run(TaskPhase phase) {
    auto& pending = entries_[static_cast<int>(phase)];
    // Waits added while this pass runs go to the pending list and wait for the next pass.
    std::vector<WaitEntry> batch;
    batch.swap(pending);
    pending.swap(batch_); // the spare list, empty, with the capacity of an earlier pass
    for (size_t i = 0; i < batch.size(); ++i) {
        WaitEntry& e = batch[i];
        if (IsCancelled(e)) {
            Resume(e, true);
        } else if (e.kind == WaitKind::Condition ? ConditionDue(e) : IsDue(e)) {
            Resume(e, false);
        } else {
            pending.push_back(std::move(e));
        }
    }
    batch.clear();
    batch_.swap(batch); // keep the capacity for the next pass
}

void TaskScheduler::OnCancelled() {
    // Several rounds: resuming a cancelled wait can cancel other sources.
    for (int round = 0; round < 64; ++round) {
        std::vector<WaitEntry> cancelled;
        for (auto& list : entries_) {
            std::vector<WaitEntry> keep;
            for (auto& e : list)
                (IsCancelled(e) ? cancelled : keep).push_back(std::move(e));
            list = std::move(keep);
        }
        if (cancelled.empty()) return;
        for (auto& e : cancelled)
            Resume(e, true);
    }
}

void TaskScheduler::CancelAll() {
    for (int round = 0; round < 16 && PendingCount() > 0; ++round) {
        std::vector<WaitEntry> all;
        for (auto& list : entries_) {
            for (auto& e : list)
                all.push_back(std::move(e));
            list.clear();
        }
        for (auto& e : all)
            Resume(e, true);
    }
    for (auto& list : entries_)
        list.clear();
}

} // namespace engine
