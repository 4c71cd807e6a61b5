#pragma once
// What the main thread and the HTTP worker share about one transfer: the request as it was sent,
// and the slot the worker fills once. Everything else of a transfer stays on the worker thread.
#include "engine/net/HttpResponse.h"
#include "engine/net/SseParser.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct HttpRequestSetup {
    std::string method = "GET";
    std::string url;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    long timeoutMs = 10000; // whole exchange; 0 = no limit
    long connectTimeoutMs = 10000;
    long idleSeconds = 0; // streams: end when no byte arrived for this long; 0 = never
    bool eventStream = false;
};

// Seconds as the client's millisecond limits: 0 (no limit) for zero, negative or NaN values.
long TimeoutMilliseconds(double seconds);

class HttpExchange {
public:
    explicit HttpExchange(HttpRequestSetup setup) : setup_(std::move(setup)) {}

    const HttpRequestSetup& Setup() const { return setup_; }

    // Sets the outcome; only the first call counts (an abort and a completion may cross).
    bool Finish(HttpResponse response);
    bool IsDone() const { return done_.load(std::memory_order_acquire); }
    // Only meaningful once IsDone(); the response no longer changes after that.
    const HttpResponse& Response() const { return response_; }

    // Ends the exchange from the caller's side; the worker drops the transfer when it sees it.
    void Abort(std::string reason);
    bool IsAborted() const { return aborted_.load(std::memory_order_acquire); }

    // Streams: the answer's headers said 2xx and an event stream follows.
    void MarkConnected(long status);
    bool IsConnected() const { return connected_.load(std::memory_order_acquire); }
    long ConnectedStatus() const { return connectedStatus_.load(std::memory_order_acquire); }

    void PushEvents(std::vector<SseEvent>& events);
    std::size_t TakeEvents(std::vector<SseEvent>& out);

private:
    const HttpRequestSetup setup_;
    std::mutex mutex_;
    HttpResponse response_;
    std::atomic<bool> done_{false};
    std::atomic<bool> aborted_{false};
    std::atomic<bool> connected_{false};
    std::atomic<long> connectedStatus_{0};
    std::vector<SseEvent> events_;
};

} // namespace engine
