#pragma once
// Real servers on 127.0.0.1 for the HTTP client's tests: a cpp-httplib server on an ephemeral
// port, a listener that takes connections but never answers, and a port nobody listens on.
#include <chrono>
#include <functional>
#include <httplib.h>
#include <string>
#include <thread>

namespace engine::test {

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Add the routes first, then start.
    httplib::Server& Routes() { return server_; }
    void Start();
    std::string Url(const std::string& path) const;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Completes connections in the kernel's backlog and never reads or answers.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    std::string Url(const std::string& path) const;

private:
    int fd_ = -1;
    int port_ = 0;
};

// A listener whose accept queue is full, so new connections are never set up: a host that does
// not answer at all, as far as the client can tell.
class FullListener {
public:
    FullListener();
    ~FullListener();
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    std::string Url(const std::string& path) const;

private:
    int fd_ = -1;
    int filler_ = -1;
    int port_ = 0;
};

// A loopback port that was just bound and released, so connecting to it is refused.
int ClosedPort();

// The worker does real I/O; tests wait for it with a generous bound, never on a duration.
bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30));

} // namespace engine::test
