#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/Settings.h"
#include "backend/auth/AuthService.h"
#include "backend/db/Database.h"
#include "common/Result.h"

namespace tumbra::backend {

// What tests may swap in, and what a caller may do about a damaged store; the program leaves it empty.
struct ServerHooks {
    AuthClock authClock;   // the sign-in service's clock, so token expiry can be tested exactly
    LimitClock limitClock; // paces the rate limits, so a test can refill a bucket without waiting
    // Set: a store file found damaged at the start is set aside (SetAsideStoreFile) and a fresh one
    // made, and this hears the file, where it went and why. Unset: the start fails on it.
    std::function<void(const std::filesystem::path& file, const std::filesystem::path& aside,
                       const std::string& why)>
        onDamagedStore;
};

// tumbra-server as a library: the database, sign-in, time and analytics services on one HTTP
// server running on a few background threads. The game starts it in-process on 127.0.0.1 with a free
// port (Settings::Embedded); the program tumbra-server runs the same thing standalone.
class Server {
public:
    Server();
    ~Server(); // stops
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Opens the data folder, loads the rules and the stored data, binds settings.bind and
    // settings.port and starts serving; returns once connections are accepted. Fails with a
    // message for the user when any of it fails.
    common::Status Start(const Settings& settings, ServerHooks hooks = {});
    // Ends the listeners' streams, stops accepting, finishes the requests in flight and waits.
    void Stop();

    bool Running() const;
    int Port() const;
    // http://127.0.0.1:PORT (the bound address, or loopback when bound to every address).
    std::string BaseUrl() const;
    AuthService& Auth();
    // Whether / serves the web game: the settings serve one and its folder holds the page.
    bool ServesWeb() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Reads every instance's rules file; throws rules::RulesError naming the file and the rule. What
// Start serves, and what --print-settings checks before it says the settings would start.
std::vector<InstanceConfig> LoadInstances(const Settings& settings);

} // namespace tumbra::backend
