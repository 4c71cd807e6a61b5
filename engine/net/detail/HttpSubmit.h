#pragma once
// Starting a transfer, shared by one-shot requests and event streams: both check the URL on the
// caller's thread and hand only a fetchable one to the HTTP worker.
#include <memory>

#include "engine/net/detail/HttpExchange.h"

namespace engine {

class HttpClient;

struct SubmittedExchange {
    std::shared_ptr<HttpExchange> exchange;
    // The client now running the transfer; null when the URL was refused and nothing was sent.
    HttpClient* client = nullptr;
};

// Makes the exchange for setup and submits it to client; a URL the client cannot fetch finishes the
// exchange at once as a connection error that says why.
SubmittedExchange SubmitExchange(HttpRequestSetup setup, HttpClient& client);

} // namespace engine
