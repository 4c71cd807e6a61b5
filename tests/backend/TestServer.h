#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "backend/Server.h"
#include "backend/db/Caller.h"

namespace tumbra::backend::test {

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct Reply {
    int status = 0; // 0: no answer at all
    std::string body;
    nlohmann::json Json() const { return nlohmann::json::parse(body, nullptr, false); }
};

struct Account {
    std::string uid;
    std::string idToken;
};

constexpr const char* kOperatorToken = "operator-token-for-tests-0123456789";

// The shipped settings with the data in a temporary folder, an operator token and a short
// keep-alive, for the in-process server.
Settings TestSettings(const std::filesystem::path& dataDir);

// The real server, in-process on a free loopback port, with a clock the test can move forward.
class TestServer {
public:
    // `adjust` may change the test settings before the server starts.
    explicit TestServer(const std::function<void(Settings&)>& adjust = {});
    ~TestServer();

    Reply Send(const std::string& method, const std::string& target, const std::string& body = {},
               const httplib::Headers& headers = {});
    // An anonymous account made through the sign-up route, as the game makes one.
    Account SignUp();
    // The node as the operator reads it, and the operator's write of one.
    nlohmann::json OperatorRead(const std::string& path, const std::string& ns);
    void OperatorWrite(const std::string& path, const std::string& ns, const nlohmann::json& value);
    // Moves the sign-in clock and the rate limits' clock alike.
    void AdvanceClock(std::chrono::seconds by) { clockOffset_ += by.count(); }

    Server& Get() { return server_; }
    int Port() const { return server_.Port(); }
    const std::filesystem::path& DataDir() const { return dir_.Path(); }

private:
    TempDir dir_;
    std::shared_ptr<std::atomic<long>> clockOffsetShared_ = std::make_shared<std::atomic<long>>(0);
    std::atomic<long>& clockOffset_ = *clockOffsetShared_;
    Server server_;
};

// The target of a database request: path, instance and token ("" for none), and more parameters.
std::string Target(const std::string& path, const std::string& ns, const std::string& token = {},
                   const std::string& extra = {});

// The operator, whom no rule or quota holds back, for writes made on an instance directly.
Caller OperatorCaller();

} // namespace tumbra::backend::test
