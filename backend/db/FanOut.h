#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tumbra::backend {

// A thread of its own that serves an instance's listeners, one committed change after another, in
// the order the changes were committed. A writer hands its change over and is answered at once:
// however many listeners there are, and however slowly they read, no writer waits for them. The
// queue is bounded by the bytes of what waits in it.
class FanOut {
public:
    explicit FanOut(std::size_t maxQueuedBytes);
    ~FanOut(); // serves what is queued, then stops
    FanOut(const FanOut&) = delete;
    FanOut& operator=(const FanOut&) = delete;

    // Queues `job`, which holds about `bytes`; false, queueing nothing, when the queue is full.
    bool Post(std::function<void()> job, std::size_t bytes);
    // Waits until every job queued before the call has run (for tests and for stopping).
    void Drain();

private:
    void Run();

    const std::size_t maxQueuedBytes_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::pair<std::function<void()>, std::size_t>> jobs_;
    std::size_t queuedBytes_ = 0;
    bool running_ = false; // a job is under way
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tumbra::backend
