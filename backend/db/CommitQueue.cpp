#include "backend/db/CommitQueue.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace tumbra::backend {

common::Status CommitQueue::Submit(Entry& entry, const std::function<void(Batch)>& commit) {
    std::unique_lock lock(mutex_);
    queue_.push_back(&entry);
    if (leading_) {
        entry.wake.wait(lock, [&] { return entry.done || !leading_; });
        if (entry.done) return std::move(entry.result);
    }
    leading_ = true;
    std::vector<Entry*> batch;
    std::exception_ptr failure;
    while (!entry.done && !failure) {
        const auto size = static_cast<std::ptrdiff_t>(std::min(queue_.size(), kMaxBatch));
        batch.assign(queue_.begin(), queue_.begin() + size);
        queue_.erase(queue_.begin(), queue_.begin() + size);
        lock.unlock();
        try {
            commit(batch);
        } catch (...) {
            // The writers of the batch get an answer all the same: none may wait for ever.
            failure = std::current_exception();
            for (Entry* failed : batch)
                failed->result = common::Fail("Internal server error", 500);
        }
        lock.lock();
        // Each writer wakes under the lock: once it has seen `done` it may return, and its entry
        // goes with its stack.
        for (Entry* committed : batch) {
            committed->done = true;
            if (committed != &entry) committed->wake.notify_one();
        }
    }
    std::erase(queue_, &entry);
    leading_ = false;
    if (!queue_.empty()) queue_.front()->wake.notify_one();
    if (failure) std::rethrow_exception(failure);
    return std::move(entry.result);
}

std::size_t CommitQueue::Queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

} // namespace tumbra::backend
