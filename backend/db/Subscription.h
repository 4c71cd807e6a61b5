#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backend/db/Caller.h"
#include "backend/store/Store.h"

namespace tumbra::backend {

// One listener on a database location: the events for it wait here, already written as
// server-sent-event text, until its connection takes them.
class Subscription {
public:
    // A listener whose waiting events come to more than `maxQueuedBytes` is cut off as too slow.
    Subscription(Path path, Caller caller, std::function<bool()> authStillValid,
                 size_t maxQueuedBytes = 1u << 20)
        : path_(std::move(path)), caller_(std::move(caller)), authStillValid_(std::move(authStillValid)),
          maxQueuedBytes_(maxQueuedBytes) {}

    const Path& Location() const { return path_; }
    const Caller& Who() const { return caller_; }
    // False once the listener's token has expired or been withdrawn. A check that passed holds for
    // a second: a write fanned out to thousands of listeners checks each token at most that often.
    bool AuthStillValid() const;

    // Event texts are shared: one text written out for many listeners is held once.
    using Text = std::shared_ptr<const std::string>;
    void Push(std::string event) { Push(std::make_shared<const std::string>(std::move(event))); }
    void Push(Text event) { Push(std::vector<Text>{std::move(event)}); }
    // One event in pieces, so that the part many events share (a write's data) is held once.
    void Push(std::vector<Text> pieces);
    // The listener's first event showed the tree as the change numbered `seq` left it: that
    // change and the ones before it are not sent again.
    void StartAfter(std::uint64_t seq) { startAfter_ = seq; }
    bool Saw(std::uint64_t seq) const { return seq <= startAfter_; }

    // Queues a last event (may be empty) and ends the stream after it.
    void Close(std::string lastEvent = {});
    bool Closed() const;

    // Called, on the thread that queued it and without the subscription's lock, whenever text is
    // queued or the stream ends. Calls already under way may still finish after it is replaced.
    void OnReady(std::function<void()> wake);

    struct Next {
        std::vector<Text> texts; // empty when nothing is queued
        bool closed = false;
    };
    // The queued text, without waiting; `closed` once the stream has ended and is drained.
    Next Take();

    // The text of one server-sent event.
    static std::string Event(const std::string& name, const std::string& data);

private:
    const Path path_;
    const Caller caller_;
    std::function<bool()> authStillValid_;
    const size_t maxQueuedBytes_;
    std::uint64_t startAfter_ = 0; // set before the listener is registered, read after
    mutable std::atomic<std::int64_t> validUntilMs_{0};
    mutable std::mutex mutex_;
    std::function<void()> wake_;
    std::deque<Text> queue_;
    size_t queuedBytes_ = 0;
    bool closed_ = false;
};

} // namespace tumbra::backend
