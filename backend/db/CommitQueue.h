#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <span>

#include "common/Result.h"

namespace tumbra::backend {

// Writers of one instance that arrive together are committed together: a store transaction costs
// about the same for one change as for a hundred, and writers would otherwise queue for it one by
// one. The first writer to find no batch under way leads: it takes what is queued right then, so a
// lone writer never waits for company, commits it, answers each writer of it, and goes on until its
// own change was in a batch. Then the first waiting writer is woken to lead the next batch, unless
// a writer arriving meanwhile takes the lead first: handing it to one chosen sleeper would make
// every writer wait whenever the scheduler is slow to run that one.
class CommitQueue {
public:
    // The most changes one batch takes; the rest wait for the next.
    static constexpr std::size_t kMaxBatch = 256;

    // One writer's place in the queue, on the writer's own stack: the leader reads the change the
    // writer's type adds to it and sets `result` before the writer wakes.
    struct Entry {
        common::Status result;

    private:
        friend class CommitQueue;
        bool done = false;
        std::condition_variable wake;
    };
    using Batch = std::span<Entry* const>;

    // Queues `entry` and returns its result once a batch holding it has been committed. `commit`
    // runs on the leader's thread, one batch at a time, in the order the writers arrived, and sets
    // the result of each entry of the batch.
    common::Status Submit(Entry& entry, const std::function<void(Batch)>& commit);

    // Writers waiting for a batch.
    std::size_t Queued() const;

private:
    mutable std::mutex mutex_;
    std::deque<Entry*> queue_;
    bool leading_ = false; // a writer leads; the others wait for it
};

} // namespace tumbra::backend
