#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "backend/db/Caller.h"
#include "backend/db/Database.h"
#include "backend/http/Request.h"
#include "backend/http/Router.h"

namespace tumbra::backend {

// The realtime database's REST protocol: GET, PUT, PATCH, POST and DELETE of /<path>.json on the
// instance named by ?ns=, with auth=, print=, shallow= and the ordering queries, and listeners over
// server-sent events.
class DatabaseRoutes {
public:
    // Listeners an instance takes at once; clients without a token may hold only their share,
    // so they can never take the slots of signed-in players.
    struct StreamCaps {
        int maxStreams = 10000;
        int maxAnonymousStreams = 2000;
    };
    struct Limits {
        size_t maxBodyBytes = 1u << 20;
        StreamCaps streams;                                // for instances not in `instanceStreams`
        std::map<std::string, StreamCaps> instanceStreams; // by instance key
        // Across every instance: what one signed-in account, and one client address, may hold.
        int maxStreamsPerAccount = 32;
        int maxStreamsPerAddress = 1000;
        size_t maxQueuedEventBytes = 1u << 20; // one listener's waiting events
        int queriesPerAddress = 4;             // sorted or filtered reads at once
        std::chrono::milliseconds keepAlive{30000};
    };
    // nullopt for a token that is missing, forged or expired.
    using Verifier = std::function<std::optional<Caller>(const std::string& token)>;

    DatabaseRoutes(Database& database, Verifier verifier, Limits limits);

    void Register(Router& router);
    // Ends every listener's stream.
    void CloseStreams();

    // A listener's place under its instance's cap, given back when it ends.
    class Slot;

private:
    struct Counts {
        int all = 0;
        int anonymous = 0;
    };

    void Handle(std::string method, const Request& req, Response& res);
    // A write's checks on its header: the database's write rates and the size one write may hold,
    // which is also the body limit of any caller but the operator.
    common::Status AdmitWrite(const Request& req, const Identity& identity);
    size_t WriteLimit(const Identity& identity, size_t routeLimit) const;
    void Listen(Instance& instance, const Path& path, const Caller& caller, const std::string& token,
                Response& res);
    // nullptr when the instance's cap, or the share of clients without a token, is full.
    std::unique_ptr<Slot> TakeSlot(const Instance& instance, const Caller& caller, bool anonymous);
    void GiveBack(const Instance& instance, const std::string& account, const std::string& address,
                  bool anonymous);

    Database& database_;
    Verifier verifier_;
    Limits limits_;
    std::mutex slotsMutex_;
    std::map<const Instance*, Counts> slots_;
    std::map<std::string, int> slotsByClient_; // "a:" uid, "i:" address; only those holding some
    std::mutex queriesMutex_;
    std::map<std::string, int> queriesByAddress_;
};

// Sets a {"error": message} answer.
void SendError(Response& res, int status, const std::string& message);
// The same for a failed result, whose code is the HTTP status.
void SendError(Response& res, const common::Error& error);

} // namespace tumbra::backend
