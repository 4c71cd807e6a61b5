/*
 * Runs one thread that takes queued entries in batches, hands each batch to the commit function
 * and then calls the entries' callbacks. Submitters and the thread share the queue and the stop
 * flag under one mutex, which is free while a batch is committed and answered.
 */
#include "backend/db/CommitQueue.h"

#include <algorithm>
#include <vector>

#include <spdlog/spdlog.h>

namespace tumbra::backend {

CommitQueue::CommitQueue(std::function<void(Batch)> commit)
    : commit_(std::move(commit)), thread_([this] { Run(); }) {}

CommitQueue::~CommitQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void CommitQueue::Submit(std::unique_ptr<Entry> entry) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            queue_.push_back(std::move(entry));
            if (queue_.size() > 1) return; // the thread is awake: it was woken for the first
        }
    }
    // The entry is still held here only if the stopping queue did not take it; it is answered on
    // the submitter's own thread.
    if (entry) {
        if (entry->done) entry->done(common::Fail("The server is stopping", 503));
        return;
    }
    wake_.notify_one();
}

std::size_t CommitQueue::Queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void CommitQueue::Run() {
    std::vector<std::unique_ptr<Entry>> owned;
    std::vector<Entry*> batch;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        // The wait also ends on a stop, so an empty queue means there is nothing left to commit
        // before leaving.
        if (queue_.empty()) return;
        const auto size = static_cast<std::ptrdiff_t>(std::min(queue_.size(), kMaxBatch));
        owned.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.begin() + size));
        queue_.erase(queue_.begin(), queue_.begin() + size);
        lock.unlock();
        batch.clear();
        for (const auto& entry : owned)
            batch.push_back(entry.get());
        try {
            commit_(batch);
        } catch (...) {
            // The writers of the batch get an answer all the same: none may wait for ever.
            spdlog::error("store: a batch of {} writes could not be committed", batch.size());
            for (Entry* failed : batch)
                failed->result = common::Fail("Internal server error", 500);
        }
        for (Entry* committed : batch) {
            if (committed->done) committed->done(std::move(committed->result));
        }
        // Destroyed before the lock is taken again, so what the callbacks hold is not released
        // under the mutex.
        owned.clear();
        lock.lock();
    }
}

} // namespace tumbra::backend
