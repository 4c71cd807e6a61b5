#include "backend/db/Subscription.h"

namespace tumbra::backend {

namespace {
// A listener that does not read its events must not make the server hold them without end.
constexpr size_t kMaxQueuedBytes = 8u << 20;
} // namespace

std::string Subscription::Event(const std::string& name, const std::string& data) {
    return "event: " + name + "\ndata: " + data + "\n\n";
}

void Subscription::Push(std::string event) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        queuedBytes_ += event.size();
        if (queuedBytes_ > kMaxQueuedBytes) {
            queue_.clear();
            queue_.push_back(Event("cancel", "\"listener too slow\""));
            closed_ = true;
        } else {
            queue_.push_back(std::move(event));
        }
    }
    ready_.notify_all();
}

void Subscription::Close(std::string lastEvent) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        if (!lastEvent.empty()) queue_.push_back(std::move(lastEvent));
        closed_ = true;
    }
    ready_.notify_all();
}

bool Subscription::Closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

Subscription::Next Subscription::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, timeout, [&] { return !queue_.empty() || closed_; });
    Next next;
    while (!queue_.empty()) {
        next.text += queue_.front();
        queue_.pop_front();
    }
    queuedBytes_ = 0;
    next.closed = closed_ && next.text.empty();
    return next;
}

} // namespace tumbra::backend
