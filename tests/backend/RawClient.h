#pragma once

#include <chrono>
#include <string>

namespace tumbra::backend::test {

// A bare TCP connection that sends exactly the bytes it is given, from 127.0.0.1 or from another
// loopback address (`from`), so that a test can play two clients at different addresses.
class RawClient {
public:
    explicit RawClient(int port, const char* from = nullptr);
    ~RawClient() { Hangup(); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // False once the server has closed its side.
    bool Send(const std::string& bytes);
    // Reads until `until` appears in what was received, the server closes, or `timeout` passes.
    std::string Read(std::chrono::milliseconds timeout = std::chrono::seconds(5),
                     const std::string& until = {});
    bool Closed() const { return closed_; }
    void Hangup();

private:
    int fd_ = -1;
    bool closed_ = false;
    std::string received_;
};

// A listener's request of `target`.
std::string StreamRequest(const std::string& target);

// The status of the first answer in `text`; 0 when there is none.
int StatusOf(const std::string& text);

} // namespace tumbra::backend::test
