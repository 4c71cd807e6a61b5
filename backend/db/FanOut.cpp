/*
 * Runs posted jobs one at a time, in posting order, on a thread of its own. The queue and its byte
 * count are shared under mutex_, which is released while a job runs, so Post never waits for one.
 */
#include "backend/db/FanOut.h"

#include <exception>

#include <spdlog/spdlog.h>

namespace tumbra::backend {

FanOut::FanOut(std::size_t maxQueuedBytes) : maxQueuedBytes_(maxQueuedBytes), thread_([this] { Run(); }) {}

FanOut::~FanOut() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

bool FanOut::Post(std::function<void()> job, std::size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        // An empty queue takes a job of any size; otherwise, with a bound of 100 and 80 counted,
        // 30 more is refused.
        if (!jobs_.empty() && queuedBytes_ + bytes > maxQueuedBytes_) return false;
        queuedBytes_ += bytes;
        jobs_.emplace_back(std::move(job), bytes);
    }
    wake_.notify_one();
    return true;
}

void FanOut::Drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return jobs_.empty() && !running_; });
}

void FanOut::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        // Stopping ends the loop only once the queue is empty.
        if (jobs_.empty()) return;
        auto [job, bytes] = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        lock.unlock();
        try {
            job();
        } catch (const std::exception& error) {
            spdlog::error("serving the listeners of a change failed: {}", error.what());
        }
        // Frees what the job captured before Drain can see the thread idle.
        job = nullptr;
        lock.lock();
        queuedBytes_ -= bytes;
        running_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

} // namespace tumbra::backend
