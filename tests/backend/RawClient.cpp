/*
 * Talks to a server on the loopback interface over a plain TCP socket, so tests see the HTTP bytes
 * exactly as they arrive. A connected client sends request text, such as a stream request built
 * here, and gathers the answer in one buffer that grows across reads. The status code is then
 * parsed from that text.
 */
#include "RawClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace tumbra::backend::test {

using Clock = std::chrono::steady_clock;

RawClient::RawClient(int port, const char* from) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (from) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            throw std::runtime_error("cannot bind the client's address");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot connect");
}

bool RawClient::Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error instead of a SIGPIPE that would end the test program.
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::string RawClient::Read(std::chrono::milliseconds timeout, const std::string& until) {
    auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline && !closed_) {
        // Searches everything received so far, so text from an earlier call also ends the wait.
        if (!until.empty() && received_.find(until) != std::string::npos) break;
        pollfd fd{fd_, POLLIN, 0};
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        // A negative timeout would make poll wait forever, so the remainder is kept at 1 ms or
        // more.
        if (::poll(&fd, 1, std::max(left, 1)) <= 0) continue;
        char buffer[65536];
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0)
            closed_ = true;
        else
            received_.append(buffer, static_cast<size_t>(n));
    }
    return received_;
}

void RawClient::Hangup() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::string StreamRequest(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n";
}

int StatusOf(const std::string& text) {
    // The prefix takes 9 characters and the code 3, hence 12.
    if (text.rfind("HTTP/1.1 ", 0) != 0 || text.size() < 12) return 0;
    return std::stoi(text.substr(9, 3));
}

} // namespace tumbra::backend::test
