/*
 * Collects the settings of an event stream, turns them into one request on Open and from then on
 * reads its state from the exchange it shares with the worker. Settings must come before Open,
 * because the request takes its own copy of them. Until then there is no exchange, and the readers
 * answer with false, zero or empty text. A stream object opens once: the exchange is kept after
 * Close, so a new connection needs a new object.
 */
#include "engine/net/HttpStream.h"

#include "engine/log/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpUrl.h"
#include "engine/net/detail/HttpExchange.h"
#include "engine/net/detail/HttpSubmit.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

} // namespace

std::shared_ptr<HttpStream> HttpStream::Create(std::string url) {
    return std::make_shared<HttpStream>(std::move(url));
}

HttpStream::HttpStream(std::string url) : url_(std::move(url)) {}

HttpStream::~HttpStream() {
    Close();
}

HttpStream& HttpStream::SetHeader(std::string name, std::string value) {
    if (exchange_) {
        Log::Warning("Stream header " + name + " set after the stream " + url_ + " was opened; ignored");
    } else if (!IsValidHeader(name, value)) {
        Log::Warning("Stream header '" + name + "' for " + url_ +
                     " has characters a header cannot carry; ignored");
    } else {
        headers_.emplace_back(std::move(name), std::move(value));
    }
    return *this;
}

HttpStream& HttpStream::SetConnectTimeout(double seconds) {
    connectTimeoutSeconds_ = seconds;
    return *this;
}

HttpStream& HttpStream::SetIdleTimeout(double seconds) {
    idleTimeoutSeconds_ = seconds;
    return *this;
}

void HttpStream::Open() {
    Open(HttpClient::Instance());
}

void HttpStream::Open(HttpClient& client) {
    if (exchange_) {
        Log::Warning("Stream " + url_ + " opened twice; the second open is ignored");
        return;
    }
    HttpRequestSetup setup;
    setup.url = url_;
    setup.headers = headers_;
    setup.eventStream = true;
    // Zero lifts the limit on the whole exchange, which would otherwise cut off a healthy
    // long-lived stream.
    setup.timeoutMs = 0;
    setup.connectTimeoutMs = TimeoutMilliseconds(connectTimeoutSeconds_);
    // Zero would mean no limit, so a zero, negative or NaN setting falls back to 10000 ms here.
    if (setup.connectTimeoutMs == 0) setup.connectTimeoutMs = TimeoutMilliseconds(10.0);
    // Capped before rounding: lround of an infinite or huge value gives LONG_MIN, i.e. one second.
    setup.idleSeconds =
        idleTimeoutSeconds_ > 0.0 ? std::max(1L, std::lround(std::min(idleTimeoutSeconds_, 86400.0))) : 0;
    auto submitted = SubmitExchange(std::move(setup), client);
    // Set even when the URL was refused; the exchange is then already done, carries the error, and
    // client_ stays null.
    exchange_ = std::move(submitted.exchange);
    client_ = submitted.client;
}

void HttpStream::Close() {
    if (!exchange_ || closed_) return;
    closed_ = true;
    // closed_ is set before this return, so closing a stream that already ended still makes
    // Error() empty.
    if (exchange_->IsDone()) return;
    exchange_->Abort(std::string());
    // The abort must be recorded before the wake, so that a worker woken by it can see the flag.
    if (client_) client_->Wake();
}

std::size_t HttpStream::Poll(std::vector<SseEvent>& out) {
    return exchange_ ? exchange_->TakeEvents(out) : 0;
}

bool HttpStream::IsOpen() const {
    return exchange_ && !exchange_->IsDone();
}

bool HttpStream::IsConnected() const {
    return IsOpen() && exchange_->IsConnected();
}

long HttpStream::Status() const {
    if (!exchange_) return 0;
    // The response may be read only once the exchange is done; before that the status comes from
    // the atomic set by MarkConnected.
    if (exchange_->IsDone()) return exchange_->Response().status;
    return exchange_->ConnectedStatus();
}

const std::string& HttpStream::Error() const {
    if (!exchange_ || !exchange_->IsDone() || closed_) return EmptyText();
    return exchange_->Response().error;
}

} // namespace engine
