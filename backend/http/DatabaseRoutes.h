#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "backend/db/Caller.h"
#include "backend/db/Database.h"

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
} // namespace httplib

namespace tumbra::backend {

// The realtime database's REST protocol: GET, PUT, PATCH, POST and DELETE of /<path>.json on the
// instance named by ?ns=, with auth=, print=, shallow= and the ordering queries, and listeners over
// server-sent events.
class DatabaseRoutes {
public:
    struct Limits {
        size_t maxBodyBytes = 1u << 20;
        // Each listener holds one of the server's worker threads for as long as it listens.
        int maxStreams = 32;
        std::chrono::milliseconds keepAlive{30000};
    };
    // nullopt for a token that is missing, forged or expired.
    using Verifier = std::function<std::optional<Caller>(const std::string& token)>;

    DatabaseRoutes(Database& database, Verifier verifier, Limits limits);

    void Register(httplib::Server& server);
    // Ends every listener's stream, so that their threads come free for the server to stop.
    void CloseStreams();

private:
    void Handle(std::string method, const httplib::Request& req, httplib::Response& res,
                const std::string& body);
    void Listen(Instance& instance, const Path& path, const Caller& caller, const std::string& token,
                const httplib::Request& req, httplib::Response& res);

    Database& database_;
    Verifier verifier_;
    Limits limits_;
    std::atomic<int> streams_{0};
};

// Sets a {"error": message} answer.
void SendError(httplib::Response& res, int status, const std::string& message);
// The same for a failed result, whose code is the HTTP status.
void SendError(httplib::Response& res, const common::Error& error);

} // namespace tumbra::backend
