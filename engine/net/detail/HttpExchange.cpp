/*
 * Passes one transfer's result and events between two threads. The mutex guards the writing of the
 * response and the event queue, while atomic flags let either side check progress without locking.
 */
#include "engine/net/detail/HttpExchange.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace engine {

long TimeoutMilliseconds(double seconds) {
    // Written as a negation so that NaN also gives 0. A tiny positive limit must not: 0.0004 s
    // rounds to 0 ms and is raised to 1.
    if (!(seconds > 0.0)) return 0;
    return std::max(1L, std::lround(std::min(seconds, 86400.0) * 1000.0));
}

bool HttpExchange::Finish(HttpResponse response) {
    std::lock_guard lock(mutex_);
    if (done_.load(std::memory_order_relaxed)) return false;
    response_ = std::move(response);
    // Stored after the response, so a thread that sees done_ also sees the complete response.
    done_.store(true, std::memory_order_release);
    return true;
}

void HttpExchange::Abort(std::string reason) {
    HttpResponse response;
    response.result = HttpResponse::Result::ConnectionError;
    response.error = std::move(reason);
    // An exchange that had already finished keeps its result and is not marked aborted.
    if (Finish(std::move(response))) aborted_.store(true, std::memory_order_release);
}

void HttpExchange::MarkConnected(long status) {
    connectedStatus_.store(status, std::memory_order_release);
    connected_.store(true, std::memory_order_release);
}

void HttpExchange::PushEvents(std::vector<SseEvent>& events) {
    if (events.empty()) return;
    std::lock_guard lock(mutex_);
    events_.insert(events_.end(), std::make_move_iterator(events.begin()),
                   std::make_move_iterator(events.end()));
    events.clear();
}

std::size_t HttpExchange::TakeEvents(std::vector<SseEvent>& out) {
    std::lock_guard lock(mutex_);
    const std::size_t count = events_.size();
    out.insert(out.end(), std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()));
    events_.clear();
    return count;
}

} // namespace engine
