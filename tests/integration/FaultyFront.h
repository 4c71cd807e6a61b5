#pragma once
// A front for the back end that passes every request through, except those a rule picks: they
// hang until the front closes or is cleared, answer 500, or answer 200 with a body that is no JSON.
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/net/LoopbackServer.h"

namespace integration {

enum class Fault { Hang, ServerError, Garbage };

struct FaultRule {
    std::string method;     // empty: any
    std::string targetPart; // the request's path and query contain it; empty: any
    std::string unlessPart; // ...and do not contain it
    Fault fault = Fault::ServerError;
    int times = -1; // requests it still takes; negative: all
};

class FaultyFront {
public:
    explicit FaultyFront(int backendPort);
    ~FaultyFront();
    FaultyFront(const FaultyFront&) = delete;
    FaultyFront& operator=(const FaultyFront&) = delete;

    void Add(FaultRule rule);
    void Clear();
    // Requests a rule has taken.
    int Faulted() const;
    // Requests held unanswered right now.
    int Hanging() const;
    std::string Url() const;

private:
    void Handle(const httplib::Request& request, httplib::Response& response);
    bool Pick(const httplib::Request& request, Fault& fault);

    int backendPort_;
    mutable std::mutex mutex_;
    std::condition_variable closing_;
    bool closed_ = false;
    std::vector<FaultRule> rules_;
    int faulted_ = 0;
    int hanging_ = 0;
    int releases_ = 0; // Clear() lets the held requests go
    engine::test::LoopbackServer server_;
};

} // namespace integration
