/*
 * Opens the real sockets behind the network tests, all on loopback and on ports the kernel picks,
 * so that runs do not collide on a fixed number. LoopbackServer binds in its constructor and
 * serves on its own thread, which the destructor stops and joins. The other two listeners never
 * call accept and leave the connections to the kernel's queue.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace engine::test {
namespace {

// Port 0 lets the kernel choose; getsockname reads the choice back, in network byte order. The
// caller owns the returned descriptor and must close it.
int BoundSocket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

LoopbackServer::LoopbackServer() {
    // One request a connection: a kept-alive connection would hold the server's stop for seconds.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the test server could not bind a loopback port");
}

LoopbackServer::~LoopbackServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

// Waits for the serving loop to come up, so that a test can send its first request right after
// this.
void LoopbackServer::Start() {
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    WaitUntil([this] { return server_.is_running(); });
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

SilentListener::SilentListener() {
    fd_ = BoundSocket(port_);
    ::listen(fd_, 16);
}

SilentListener::~SilentListener() {
    ::close(fd_);
}

std::string SilentListener::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// filler_ is a member so that its connection keeps the queue's place taken until the destructor
// closes it.
FullListener::FullListener() {
    fd_ = BoundSocket(port_);
    ::listen(fd_, 0);
    // The one connection the queue holds; later handshakes are dropped by the kernel.
    filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port_));
    ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

FullListener::~FullListener() {
    ::close(filler_);
    ::close(fd_);
}

std::string FullListener::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int ClosedPort() {
    int port = 0;
    ::close(BoundSocket(port));
    return port;
}

// Asks done before looking at the clock, so a condition that already holds passes whatever the
// limit. done runs on the caller's thread, and the limit does not interrupt a call to it.
bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace engine::test
