#include "engine/task/TaskScheduler.h"

#include "engine/time/Time.h"

namespace engine {

TaskScheduler& TaskScheduler::Instance() {
    static TaskScheduler scheduler;
    return scheduler;
}

std::shared_ptr<CancellationState>& TaskScheduler::CurrentRoutine() {
    static thread_local std::shared_ptr<CancellationState> current;
    return current;
}

void TaskScheduler::Add(WaitEntry entry) {
    entry.frame = Time::frameCount();
    entries_.push_back(std::move(entry));
}

bool TaskScheduler::IsCancelled(const WaitEntry& e) {
    return e.token.IsCancellationRequested() || (e.routine && e.routine->IsCancelled());
}

bool TaskScheduler::IsDue(const WaitEntry& e) const {
    switch (e.kind) {
    case WaitKind::Frame:
        return Time::frameCount() > e.frame;
    case WaitKind::GameTime:
        return Time::time() >= e.until;
    case WaitKind::RealTime:
        return Time::unscaledTime() >= e.until;
    case WaitKind::Condition:
        return e.condition();
    }
    return true;
}

void TaskScheduler::Resume(WaitEntry& e, bool cancelled) {
    if (cancelled && e.cancelledFlag) *e.cancelledFlag = true;
    auto previous = CurrentRoutine();
    CurrentRoutine() = e.routine;
    auto handle = e.handle;
    handle.resume();
    CurrentRoutine() = previous;
}

void TaskScheduler::Run(TaskPhase phase) {
    std::vector<WaitEntry> batch;
    std::vector<WaitEntry> keep;
    keep.reserve(entries_.size());
    for (auto& e : entries_) (e.phase == phase ? batch : keep).push_back(std::move(e));
    entries_ = std::move(keep);
    for (size_t i = 0; i < batch.size(); ++i) {
        WaitEntry& e = batch[i];
        if (IsCancelled(e)) {
            Resume(e, true);
        } else if (IsDue(e)) {
            Resume(e, false);
        } else {
            entries_.push_back(std::move(e));
        }
    }
}

void TaskScheduler::OnCancelled() {
    // Several rounds: resuming a cancelled wait can cancel other sources.
    for (int round = 0; round < 64; ++round) {
        std::vector<WaitEntry> cancelled;
        std::vector<WaitEntry> keep;
        for (auto& e : entries_) (IsCancelled(e) ? cancelled : keep).push_back(std::move(e));
        if (cancelled.empty()) {
            entries_ = std::move(keep);
            return;
        }
        entries_ = std::move(keep);
        for (auto& e : cancelled) Resume(e, true);
    }
}

void TaskScheduler::CancelAll() {
    for (int round = 0; round < 16 && !entries_.empty(); ++round) {
        std::vector<WaitEntry> all = std::move(entries_);
        entries_.clear();
        for (auto& e : all) Resume(e, true);
    }
    entries_.clear();
}

} // namespace engine
