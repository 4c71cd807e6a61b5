#pragma once
// The requests one service manager has in flight. Each is polled once a frame on the main thread;
// its completion only hands the outcome on (to a main-thread queue, or to the next step of a token
// refresh), so no answer ever runs caller code from inside the poll.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/HttpRequest.h"

namespace Korvel {

struct CloudAnswer {
    // The request was ended by our side (shutdown) rather than answered or timed out.
    bool canceled = false;
    engine::HttpResponse::Result result = engine::HttpResponse::Result::ConnectionError;
    long status = 0;
    std::string body;
    std::string error;

    bool Ok() const { return !canceled && result == engine::HttpResponse::Result::Success; }
    // The message of a failure: the server's own when its error body has one.
    std::string Message() const;
};

class CloudRequests {
public:
    using Done = std::function<void(const CloudAnswer&)>;

    CloudRequests() = default;
    CloudRequests(const CloudRequests&) = delete;
    CloudRequests& operator=(const CloudRequests&) = delete;
    ~CloudRequests() { CancelAll(); }

    void Send(std::shared_ptr<engine::HttpRequest> request, double timeoutSeconds, Done done);
    // Hands on every finished request's answer; requests sent from a completion wait for the next poll.
    void Poll();
    // Ends every request in flight; their completions see a canceled answer.
    void CancelAll();
    size_t InFlight() const { return inFlight_.size(); }

private:
    struct Pending {
        std::shared_ptr<engine::HttpRequest> request;
        Done done;
    };
    std::vector<Pending> inFlight_;
};

} // namespace Korvel
