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
    std::function<void()> wake;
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
        wake = wake_;
    }
    if (wake) wake();
}

void Subscription::Close(std::string lastEvent) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        if (!lastEvent.empty()) queue_.push_back(std::move(lastEvent));
        closed_ = true;
        wake = wake_;
    }
    if (wake) wake();
}

void Subscription::OnReady(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

bool Subscription::Closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

Subscription::Next Subscription::Take() {
    std::lock_guard lock(mutex_);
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
