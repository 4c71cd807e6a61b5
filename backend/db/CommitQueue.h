#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "common/Result.h"

namespace tumbra::backend {

// Writers of one instance that arrive together are committed together: a store transaction costs
// about the same for one change as for a hundred. A thread of its own commits one batch after
// another, each of what was queued when the last one ended, so a lone writer never waits for
// company, and answers each writer of the batch by its callback. No writer's thread waits for the
// disk: however many writers there are, they all fit in the next batch.
class CommitQueue {
public:
    // The most changes one batch takes; the rest wait for the next.
    static constexpr std::size_t kMaxBatch = 1024;

    // One writer's place in the queue: the commit reads the change the writer's type adds to it and
    // sets `result`; `done` gets the result once the batch is committed, on the queue's thread, and
    // the entry goes right after.
    struct Entry {
        virtual ~Entry() = default;
        common::Status result;
        std::function<void(common::Status)> done;
    };
    using Batch = std::span<Entry* const>;

    // `commit` runs on the queue's thread, one batch at a time, in the order the writers arrived,
    // and sets the result of each entry of the batch.
    explicit CommitQueue(std::function<void(Batch)> commit);
    ~CommitQueue(); // commits what is queued, then stops
    CommitQueue(const CommitQueue&) = delete;
    CommitQueue& operator=(const CommitQueue&) = delete;

    void Submit(std::unique_ptr<Entry> entry);

    // Writers waiting for a batch, the one under way left out.
    std::size_t Queued() const;

private:
    void Run();

    std::function<void(Batch)> commit_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<Entry>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tumbra::backend
