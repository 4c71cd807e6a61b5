/*
 * Serves a JSON database over HTTP: paths ending in .json are read, written or listened to.
 * Register binds the credential check, write throttle and body limits that are settled on the
 * header; Handle then finds the instance and shares a cached text, runs a query, starts a write or
 * opens a listener. Reads fill the response before Handle returns, while writes set `later` and
 * fill it from the commit's callback, ending with `finish`. Listener slots and running queries are
 * counted in maps under two mutexes, and the destructors of Slot and QueryPlace give the places
 * back.
 */
#include "backend/http/DatabaseRoutes.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "backend/db/Query.h"
#include "backend/db/Tree.h"
#include "backend/db/Validation.h"

namespace tumbra::backend {

using nlohmann::json;

namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kBadJson = "Invalid data; couldn't parse JSON object, array, or value.";

std::optional<std::string> Param(const Request& req, const char* name) {
    if (!req.HasParam(name)) return std::nullopt;
    return req.Param(name);
}

// The ID token of a request: ?auth=, ?access_token= or an Authorization: Bearer header.
std::string TokenOf(const Request& req) {
    // auth wins over access_token, which wins over the header. A parameter that is present but
    // empty still ends the search, and the request then counts as having no token.
    if (req.HasParam("auth")) return req.Param("auth");
    if (req.HasParam("access_token")) return req.Param("access_token");
    std::string header = req.Header("Authorization");
    if (header.rfind("Bearer ", 0) == 0) return header.substr(7);
    return {};
}

// A listener's events as the connection takes them; its end gives back the slot.
class DatabaseStream : public Stream {
public:
    DatabaseStream(std::shared_ptr<Subscription> subscription, std::shared_ptr<DatabaseRoutes::Slot> slot,
                   std::chrono::milliseconds keepAlive)
        : subscription_(std::move(subscription)), slot_(std::move(slot)), keepAlive_(keepAlive) {}
    // Covers a stream that the connection dropped without beginning it.
    ~DatabaseStream() override { subscription_->Close(); }

    void Begin(std::function<void()> wake) override { subscription_->OnReady(std::move(wake)); }
    Piece Take() override {
        Subscription::Next next = subscription_->Take();
        return {std::move(next.texts), next.closed};
    }
    std::chrono::milliseconds Interval() const override { return keepAlive_; }
    void Quiet() override {
        // Both branches queue text, which wakes the connection to write it. A token no longer
        // valid ends the stream after one auth_revoked event.
        if (!subscription_->AuthStillValid())
            subscription_->Close(Subscription::Event("auth_revoked", "\"credential is no longer valid\""));
        else
            subscription_->Push(Subscription::Event("keep-alive", "null"));
    }
    void End() override {
        // The wake goes first, so that the Close after it does not wake a connection being shut.
        // The slot is returned here and not at destruction; a second End finds it empty.
        subscription_->OnReady(nullptr);
        subscription_->Close();
        slot_.reset();
    }

private:
    std::shared_ptr<Subscription> subscription_;
    // A shared_ptr, because Slot is only declared at this point and defined below; a unique_ptr
    // would need the full type for this class's destructor.
    std::shared_ptr<DatabaseRoutes::Slot> slot_;
    const std::chrono::milliseconds keepAlive_;
};

} // namespace

// Holds one place in the listener counts for as long as it lives. Copying is deleted because two
// copies would give the same place back twice. It keeps references, so the routes and the instance
// must outlive it.
class DatabaseRoutes::Slot {
public:
    Slot(DatabaseRoutes& owner, const Instance& instance, std::string account, std::string address,
         bool anonymous)
        : owner_(owner), instance_(instance), account_(std::move(account)), address_(std::move(address)),
          anonymous_(anonymous) {}
    ~Slot() { owner_.GiveBack(instance_, account_, address_, anonymous_); }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

private:
    DatabaseRoutes& owner_;
    const Instance& instance_;
    const std::string account_, address_;
    const bool anonymous_;
};

namespace {

// The request's parameters that shape a read's answer, as one text naming it in the cache.
std::string QueryKey(const Request& req) {
    std::string key;
    // The fixed order gives the same parameters one key however they were sent:
    // shallow=true&limitToLast=5 and its reverse both become &limitToLast=5&shallow=true. No
    // parameters give an empty key, which IsQuery relies on.
    for (const char* name :
         {"orderBy", "startAt", "endAt", "equalTo", "limitToFirst", "limitToLast", "shallow"}) {
        if (!req.HasParam(name)) continue;
        key += '&';
        key += name;
        key += '=';
        key += req.Param(name);
    }
    return key;
}

bool IsQuery(const Request& req) {
    return req.method == "GET" && !QueryKey(req).empty() &&
           req.Header("Accept").find("text/event-stream") == std::string::npos;
}

} // namespace

void SendError(Response& res, int status, const std::string& message) {
    RefuseWithError(res, status, message);
}

// The error's code is used as the HTTP status, so errors that reach here must carry one.
void SendError(Response& res, const common::Error& error) {
    SendError(res, error.code, error.message);
}

DatabaseRoutes::DatabaseRoutes(Database& database, Verifier verifier, Limits limits)
    : database_(database), verifier_(std::move(verifier)), limits_(std::move(limits)) {}

// The stored lambdas keep `this`, so these routes must outlive the router's use of them.
void DatabaseRoutes::Register(Router& router) {
    // A token, when one is sent, must be valid: a forged one is refused, not read as nobody's.
    const Authentication token = Authentication::By([this](const Request& req) -> common::Result<Identity> {
        const std::string sent = TokenOf(req);
        // No token gives an empty identity, which counts as anonymous; a caller not signed in is
        // left without an account too.
        if (sent.empty()) return Identity{};
        std::optional<Caller> caller = verifier_(sent);
        if (!caller) return common::Fail("Invalid or expired auth token", 401);
        return Identity{caller->signedIn ? caller->uid : std::string(), caller->isOperator};
    });
    // Writes are held to the database's write rates and to what one write may hold; reads to
    // neither.
    const Throttle writes = Throttle::By(
        [this](const Request& req, const Identity& identity) { return AdmitWrite(req, identity); });
    const BodyLimit writeLimit = BodyLimit::Bytes(
        limits_.maxBodyBytes, "Payload too large",
        [this](const Identity& identity, size_t routeLimit) { return WriteLimit(identity, routeLimit); });
    const BodyLimit readLimit = BodyLimit::Bytes(limits_.maxBodyBytes);
    for (const char* method : {"GET", "PUT", "PATCH", "POST", "DELETE"}) {
        const bool write = std::string_view(method) != "GET";
        RouteOptions options(token, write ? writes : Throttle::None(), write ? writeLimit : readLimit);
        // A sorted read of a large node takes long: off the connections' threads.
        options.runsAside = IsQuery;
        // A write is answered once its commit is on disk: the connection's thread goes on meanwhile.
        options.answersLater = write;
        router.AddSuffix(
            method, ".json", [this, method](const Request& req, Response& res) { Handle(method, req, res); },
            options);
    }
    router.AddSuffix(
        "OPTIONS", ".json", [](const Request&, Response& res) { SendError(res, 405, "Method not allowed"); },
        RouteOptions(Authentication::Anyone(), Throttle::None(), readLimit));
}

void DatabaseRoutes::CloseStreams() {
    database_.CloseListeners();
}

std::unique_ptr<DatabaseRoutes::Slot> DatabaseRoutes::TakeSlot(const Instance& instance, const Caller& caller,
                                                               bool anonymous) {
    // Caps set for this instance replace the general ones as a whole.
    auto caps = limits_.instanceStreams.find(instance.Key());
    const StreamCaps& cap = caps == limits_.instanceStreams.end() ? limits_.streams : caps->second;
    // The operator's listeners are the server's own business.
    const std::string account = caller.signedIn ? "a:" + caller.uid : std::string();
    const std::string address = caller.isOperator ? std::string() : "i:" + caller.address;
    std::lock_guard lock(slotsMutex_);
    Counts& counts = slots_[&instance];
    // The caps are all checked before a count is raised, so a refusal has nothing to count back
    // down.
    if (counts.all >= cap.maxStreams || (anonymous && counts.anonymous >= cap.maxAnonymousStreams))
        return nullptr;
    if (!account.empty() && slotsByClient_[account] >= limits_.maxStreamsPerAccount) return nullptr;
    if (!address.empty() && slotsByClient_[address] >= limits_.maxStreamsPerAddress) return nullptr;
    ++counts.all;
    if (anonymous) ++counts.anonymous;
    if (!account.empty()) ++slotsByClient_[account];
    if (!address.empty()) ++slotsByClient_[address];
    return std::make_unique<Slot>(*this, instance, account, address, anonymous);
}

void DatabaseRoutes::GiveBack(const Instance& instance, const std::string& account,
                              const std::string& address, bool anonymous) {
    std::lock_guard lock(slotsMutex_);
    Counts& counts = slots_[&instance];
    --counts.all;
    if (anonymous) --counts.anonymous;
    for (const std::string* key : {&account, &address}) {
        if (key->empty()) continue;
        auto it = slotsByClient_.find(*key);
        // Erased at zero so that the map does not grow with clients that have left.
        if (it != slotsByClient_.end() && --it->second <= 0) slotsByClient_.erase(it);
    }
}

common::Status DatabaseRoutes::AdmitWrite(const Request& req, const Identity& identity) {
    // The router hands over an Identity while the database takes a Caller, so one is rebuilt: an
    // empty account means not signed in.
    Caller caller;
    caller.signedIn = !identity.account.empty();
    caller.uid = identity.account;
    caller.isOperator = identity.isOperator;
    caller.address = req.clientAddress;
    // A chunked body has no Content-Length and claims 0 here; this runs on the header, before the
    // body is read.
    size_t claimed = 0;
    if (std::string length = req.Header("Content-Length"); !length.empty()) {
        try {
            claimed = static_cast<size_t>(std::stoull(length));
        } catch (const std::exception&) {
            claimed = 0; // the parser has refused a malformed length already
        }
    }
    return database_.AdmitWrite(caller, claimed);
}

size_t DatabaseRoutes::WriteLimit(const Identity& identity, size_t routeLimit) const {
    // What one write may hold is the body's limit, so that no larger body is ever read.
    if (identity.isOperator || !database_.MaxWriteBytes()) return routeLimit;
    // With a route limit of 1000 and a write limit of 400, a client may send 400 bytes and an
    // operator 1000; a write limit of 0 means none is set.
    return std::min<size_t>(routeLimit, database_.MaxWriteBytes());
}

void DatabaseRoutes::Handle(std::string method, const Request& req, Response& res) {
    const std::string& requestBody = req.body;
    if (method != "GET" && req.Header("Content-Type").rfind("multipart/form-data", 0) == 0)
        return SendError(res, 400, kBadJson);
    // Clients that cannot send PATCH or DELETE tunnel them through POST.
    if (method == "POST") {
        std::string override = req.Header("X-HTTP-Method-Override");
        if (override.empty()) override = Param(req, "x-http-method").value_or("");
        if (!override.empty()) {
            // Upper-cased first, so patch and PATCH are the same. The request stays on the POST
            // route, and an override to GET, which never sets `later`, is finished by the
            // connection as soon as Handle returns.
            std::transform(override.begin(), override.end(), override.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            if (override != "GET" && override != "PUT" && override != "PATCH" && override != "DELETE" &&
                override != "POST")
                return SendError(res, 405, "Method not allowed");
            method = override;
        }
    }
    // Drops the five characters of .json, which the route's suffix match guarantees: /users/7.json
    // becomes /users/7.
    Path path = protocol::SplitPath(std::string_view(req.path).substr(0, req.path.size() - 5));
    if (common::Status valid = CheckPath(path); !valid) return SendError(res, valid.Error());

    std::string ns = Param(req, "ns").value_or("");
    Instance* instance = database_.FindByNs(ns);
    if (!instance) return SendError(res, 404, "Database instance not found: " + ns.substr(0, 128));

    Caller caller;
    std::string token = TokenOf(req);
    if (!token.empty()) {
        // Verified again, because admission passes on only an account and an operator flag, and
        // the full Caller is needed below.
        std::optional<Caller> verified = verifier_(token);
        if (!verified) return SendError(res, 401, "Invalid or expired auth token");
        caller = *verified;
    }
    caller.address = req.clientAddress;

    std::string print = Param(req, "print").value_or("");
    if (print != "" && print != "pretty" && print != "silent")
        return SendError(res, 400, "print must be \"pretty\" or \"silent\"");
    const bool pretty = print == "pretty";
    const bool silent = print == "silent";
    auto answer = [&](const std::string& body) {
        if (silent) {
            res.status = 204;
            return;
        }
        res.status = 200;
        res.Set(body, kJsonType);
    };

    if (method == "GET") {
        Query query;
        auto get = [&](const char* name) { return Param(req, name); };
        if (common::Status parsed = Query::Parse(get, query); !parsed) return SendError(res, parsed.Error());
        if (req.Header("Accept").find("text/event-stream") != std::string::npos) {
            if (query.Filters() || query.shallow)
                return SendError(res, 400, "Listeners take no query parameters");
            return Listen(*instance, path, caller, token, res);
        }
        if (!query.shallow && !query.Filters()) {
            auto text = instance->ReadText(path, caller, pretty);
            if (!text) return SendError(res, text.Error());
            if (silent) return answer({});
            // The text is shared with the instance's cache of texts, not copied.
            res.status = 200;
            return res.Share(std::move(*text), kJsonType);
        }
        // Only so many of one address's queries run at once; the others are refused, not queued.
        struct QueryPlace {
            DatabaseRoutes& routes;
            const std::string& address;
            // Set only once the place is counted, so a refused request gives nothing back.
            bool taken = false;
            ~QueryPlace() {
                if (!taken) return;
                std::lock_guard lock(routes.queriesMutex_);
                if (--routes.queriesByAddress_[address] <= 0) routes.queriesByAddress_.erase(address);
            }
        } place{*this, req.clientAddress};
        {
            std::lock_guard lock(queriesMutex_);
            int& running = queriesByAddress_[req.clientAddress];
            // With a cap of 2, the third query at once gets 429. A cap of 0 leaves the fresh entry
            // at 0, which is removed again.
            if (running >= limits_.queriesPerAddress) {
                if (running == 0) queriesByAddress_.erase(req.clientAddress);
                return SendError(res, 429, "Too many queries at once from this address; try again later");
            }
            ++running;
            place.taken = true;
        }
        // Whatever shapes the callback's text must also be in QueryKey or `pretty`, since the
        // cache tells the texts apart by them.
        auto text = instance->ReadText(path, caller, pretty, QueryKey(req), [&](const json& value) {
            return tree::Dump(query.shallow ? Shallow(value) : ApplyQuery(value, query), pretty);
        });
        if (!text) return SendError(res, text.Error());
        if (silent) return answer({});
        res.status = 200;
        return res.Share(std::move(*text), kJsonType);
    }

    // The server has held the body to the size and nesting limits, and the write to its rate
    // limits, before the route runs.
    json body;
    if (method != "DELETE") {
        // With exceptions off, bad or empty text gives a discarded value. DELETE keeps the null
        // body, and writing null removes the node.
        body = json::parse(requestBody, nullptr, false);
        if (body.is_discarded()) return SendError(res, 400, kBadJson);
    }
    if (method != "PUT" && method != "DELETE" && method != "PATCH" && method != "POST")
        return SendError(res, 405, "Method not allowed");
    // The answer goes out once the write is on disk, or refused; `res` stays with the connection
    // until then.
    res.later = true;
    // finish is moved out of res into this callback, which the write's callbacks copy. It must be
    // called once and last: it hands res back to the connection, which may then reuse it.
    auto answerLater = [&res, finish = std::move(res.finish), silent](common::Result<std::string> text) {
        if (!text) {
            SendError(res, text.Error());
        } else if (silent) {
            res.status = 204;
        } else {
            res.status = 200;
            res.Set(std::move(*text), kJsonType);
        }
        finish();
    };
    if (method == "POST")
        return instance->Push(path, std::move(body), caller,
                              [answerLater, pretty](common::Result<std::string> key) {
                                  if (!key) return answerLater(key.Error());
                                  // An indent of -1 gives compact text on one line, and 2 spreads
                                  // it over several.
                                  answerLater(json{{"name", *key}}.dump(pretty ? 2 : -1));
                              });
    auto written = [answerLater, pretty](common::Result<json> value) {
        if (!value) return answerLater(value.Error());
        answerLater(tree::Dump(*value, pretty));
    };
    if (method == "PATCH") return instance->Update(path, body, caller, written);
    instance->Set(path, std::move(body), caller, written);
}

void DatabaseRoutes::Listen(Instance& instance, const Path& path, const Caller& caller,
                            const std::string& token, Response& res) {
    // Taken before the listener is registered; an error return below drops the slot and so gives
    // the place back.
    std::unique_ptr<Slot> slot = TakeSlot(instance, caller, token.empty());
    if (!slot) return SendError(res, 429, "Too many listeners; try again later");
    std::function<bool()> stillValid;
    // The verifier and token are copied, as the check outlives the request. Without a token the
    // function stays empty.
    if (!token.empty()) stillValid = [verifier = verifier_, token] { return verifier(token).has_value(); };
    auto subscription =
        std::make_shared<Subscription>(path, caller, std::move(stillValid), limits_.maxQueuedEventBytes);
    // Events queued from here on wait in the subscription until the connection begins the stream
    // and takes them.
    if (common::Status listening = instance.Listen(subscription); !listening)
        return SendError(res, listening.Error());
    res.status = 200;
    res.SetHeader("Cache-Control", "no-cache");
    // Setting stream makes the connection's Finish switch to event mode; the slot is now held by
    // the stream and returned at its end.
    res.stream =
        std::make_shared<DatabaseStream>(std::move(subscription), std::move(slot), limits_.keepAlive);
}

} // namespace tumbra::backend
