/*
 * Holds one listener's event texts between the threads that push them and the reader that takes
 * them. Push and Close queue under mutex_ and then call the wake callback, upon which the reader
 * collects everything with Take. Once closed, nothing more is queued, but what waits can still be
 * taken.
 */
#include "backend/db/Subscription.h"

#include <chrono>

namespace tumbra::backend {

namespace {
constexpr std::chrono::milliseconds kValidFor{1000};
} // namespace

bool Subscription::AuthStillValid() const {
    if (!authStillValid_) return true;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    if (now < validUntilMs_.load()) return true;
    if (!authStillValid_()) return false;
    // Only a success is remembered: one at 5000 ms spares the check until 6000.
    validUntilMs_ = now + kValidFor.count();
    return true;
}

std::string Subscription::Event(const std::string& name, const std::string& data) {
    return "event: " + name + "\ndata: " + data + "\n\n";
}

void Subscription::Push(std::vector<Text> pieces) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        for (const Text& piece : pieces)
            queuedBytes_ += piece->size();
        // On overflow the waiting texts give way to a single cancel event, and the listener is
        // closed.
        if (queuedBytes_ > maxQueuedBytes_) {
            queue_.clear();
            queue_.push_back(std::make_shared<const std::string>(Event("cancel", "\"listener too slow\"")));
            closed_ = true;
        } else {
            for (Text& piece : pieces)
                queue_.push_back(std::move(piece));
        }
        // Copied under the lock but called after its release, so the callback may itself call
        // Take.
        wake = wake_;
    }
    if (wake) wake();
}

void Subscription::Close(std::string lastEvent) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        if (!lastEvent.empty()) queue_.push_back(std::make_shared<const std::string>(std::move(lastEvent)));
        closed_ = true;
        wake = wake_;
    }
    if (wake) wake();
}

void Subscription::OnReady(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    // Texts queued earlier do not trigger the new callback.
    wake_ = std::move(wake);
}

bool Subscription::Closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

Subscription::Next Subscription::Take() {
    std::lock_guard lock(mutex_);
    Next next;
    next.texts.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    queuedBytes_ = 0;
    // Reported only when no texts are left, so the last event is delivered first and a further
    // Take sees the close.
    next.closed = closed_ && next.texts.empty();
    return next;
}

} // namespace tumbra::backend
