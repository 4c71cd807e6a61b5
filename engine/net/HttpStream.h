#pragma once
// A long-lived GET that receives server-sent events, for database listeners. The worker parses
// the stream and queues whole events; the main thread drains them once per frame with Poll. The
// stream does not reconnect by itself: its owner sees IsOpen() turn false and decides.
#include "engine/net/SseParser.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class HttpClient;
class HttpExchange;

class HttpStream {
public:
    static std::shared_ptr<HttpStream> Create(std::string url);

    explicit HttpStream(std::string url);
    ~HttpStream();
    HttpStream(const HttpStream&) = delete;
    HttpStream& operator=(const HttpStream&) = delete;

    // Before Open only.
    HttpStream& SetHeader(std::string name, std::string value);
    HttpStream& SetConnectTimeout(double seconds);
    // Ends the stream when no byte (not even a keep-alive) arrived for this long; 0: never.
    HttpStream& SetIdleTimeout(double seconds);

    // On the current world's client, or on the one given.
    void Open();
    void Open(HttpClient& client);
    void Close();

    // Appends the events received since the last call; returns how many.
    std::size_t Poll(std::vector<SseEvent>& out);
    // From Open until the stream ends (closed, refused, broken or ended by the server). Events
    // received before the end can still be polled.
    bool IsOpen() const;
    // The server accepted the stream (2xx with an event-stream body).
    bool IsConnected() const;
    // The status of the answer: the accepted one while open, the final one after the end.
    long Status() const;
    // Why the stream ended; empty while open, after Close and after a clean end by the server.
    const std::string& Error() const;

    const std::string& Url() const { return url_; }

private:
    std::string url_;
    std::vector<std::pair<std::string, std::string>> headers_;
    double connectTimeoutSeconds_ = 10.0;
    double idleTimeoutSeconds_ = 0.0;
    std::shared_ptr<HttpExchange> exchange_;
    HttpClient* client_ = nullptr;
    bool closed_ = false;
};

} // namespace engine
