#pragma once
// The HTTP transport: one worker thread runs every transfer on a libcurl multi handle, so no
// request ever blocks the frame. Callers never touch it directly; requests and streams submit
// themselves to the current world's client unless given another one (tests make their own to
// watch a shutdown with transfers in flight). A world module: the world's transfers end with it.
#include <memory>

#include "engine/world/World.h"

namespace engine {

class HttpExchange;

class HttpClient : public WorldModule {
public:
    HttpClient();
    explicit HttpClient(World&) : HttpClient() {}
    // Ends every transfer still running (its result: a connection error) and joins the worker.
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The current world's client.
    static HttpClient& Instance() { return World::Current().Get<HttpClient>(); }

    void Submit(std::shared_ptr<HttpExchange> exchange);
    // Makes the worker look at its transfers now, e.g. after an abort.
    void Wake();
    // Blocks until every one-shot request submitted so far has its answer (event streams do not
    // count), or maxSeconds of wall time have passed; false when some are still out. A headless run
    // calls it once a frame, so each answer of a fast server arrives in the frame after its request
    // and the simulated run does not depend on how fast this machine is. leftOpen requests may
    // stay out: those a test's server holds on purpose.
    bool AwaitRequests(double maxSeconds, size_t leftOpen = 0);

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

} // namespace engine
