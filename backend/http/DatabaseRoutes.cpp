/*
 * Serves the database over REST: the path before .json names a node, ns the instance, and the
 * method the operation. Handle checks path, instance, token and print in turn and answers at the
 * first failure, then reads, writes or passes a GET for an event stream to Listen. Listen takes a
 * slot, registers a Subscription with the instance and wraps both in a DatabaseStream for the
 * connection. Slots count each instance's listeners under slotsMutex_ and are given back when the
 * stream ends.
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

// Keeps a parameter that is absent apart from one that is present but empty.
std::optional<std::string> Param(const Request& req, const char* name) {
    if (!req.HasParam(name)) return std::nullopt;
    return req.Param(name);
}

// The ID token of a request: ?auth=, ?access_token= or an Authorization: Bearer header.
std::string TokenOf(const Request& req) {
    // The first source present decides, even when its value is empty; the later ones are then not
    // looked at.
    if (req.HasParam("auth")) return req.Param("auth");
    if (req.HasParam("access_token")) return req.Param("access_token");
    std::string header = req.Header("Authorization");
    if (header.rfind("Bearer ", 0) == 0) return header.substr(7);
    return {};
}

// A listener's events as the connection takes them; its end gives back the slot.
class DatabaseStream : public Stream {
public:
    DatabaseStream(std::shared_ptr<Subscription> subscription, std::unique_ptr<DatabaseRoutes::Slot> slot,
                   std::chrono::milliseconds keepAlive)
        : subscription_(std::move(subscription)), slot_(std::move(slot)), keepAlive_(keepAlive) {}
    // Covers a stream that is dropped before it begins, when End was not called. The slot goes
    // back with its member.
    ~DatabaseStream() override { subscription_->Close(); }

    void Begin(std::function<void()> wake) override { subscription_->OnReady(std::move(wake)); }
    Piece Take() override {
        Subscription::Next next = subscription_->Take();
        return {std::move(next.texts), next.closed};
    }
    std::chrono::milliseconds Interval() const override { return keepAlive_; }
    void Quiet() override {
        // The token is checked again at each quiet interval. Either branch queues a text, and its
        // wake makes the connection send it; after auth_revoked the subscription is closed, so the
        // stream ends once that text is taken.
        if (!subscription_->AuthStillValid())
            subscription_->Close(Subscription::Event("auth_revoked", "\"credential is no longer valid\""));
        else
            subscription_->Push(Subscription::Event("keep-alive", "null"));
    }
    void End() override {
        // The wake goes first so that Close does not call back into a connection that is shutting
        // down. Each step may be repeated, as the connection calls End from both Shut and its
        // destructor.
        subscription_->OnReady(nullptr);
        subscription_->Close();
        slot_.reset();
    }

private:
    std::shared_ptr<Subscription> subscription_;
    std::unique_ptr<DatabaseRoutes::Slot> slot_;
    const std::chrono::milliseconds keepAlive_;
};

} // namespace

// One counted place among an instance's listeners, given back by the destructor so that no error
// path can leak it. It holds references, so the routes and the instance must outlive each stream.
class DatabaseRoutes::Slot {
public:
    Slot(DatabaseRoutes& owner, const Instance& instance, bool anonymous)
        : owner_(owner), instance_(instance), anonymous_(anonymous) {}
    ~Slot() { owner_.GiveBack(instance_, anonymous_); }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

private:
    DatabaseRoutes& owner_;
    const Instance& instance_;
    const bool anonymous_;
};

void SendError(Response& res, int status, const std::string& message) {
    RefuseWithError(res, status, message);
}

void SendError(Response& res, const common::Error& error) {
    SendError(res, error.code, error.message);
}

DatabaseRoutes::DatabaseRoutes(Database& database, Verifier verifier, Limits limits)
    : database_(database), verifier_(std::move(verifier)), limits_(std::move(limits)) {}

void DatabaseRoutes::Register(Router& router) {
    RouteOptions options;
    options.maxBodyBytes = limits_.maxBodyBytes;
    for (const char* method : {"GET", "PUT", "PATCH", "POST", "DELETE"}) {
        // A write waits for its commit and then serves every listener of what it changed: off the
        // connections' threads, so reads never wait behind it.
        options.blocking = std::string_view(method) != "GET";
        // The handler keeps a bare this, so the routes object must outlive the router's use of it.
        router.AddSuffix(
            method, ".json", [this, method](const Request& req, Response& res) { Handle(method, req, res); },
            options);
    }
    options.blocking = false;
    router.AddSuffix(
        "OPTIONS", ".json", [](const Request&, Response& res) { SendError(res, 405, "Method not allowed"); },
        options);
}

void DatabaseRoutes::CloseStreams() {
    database_.CloseListeners();
}

std::unique_ptr<DatabaseRoutes::Slot> DatabaseRoutes::TakeSlot(const Instance& instance, bool anonymous) {
    // An entry for the instance replaces both general caps, not just one of them.
    auto caps = limits_.instanceStreams.find(instance.Key());
    const StreamCaps& cap = caps == limits_.instanceStreams.end() ? limits_.streams : caps->second;
    std::lock_guard lock(slotsMutex_);
    Counts& counts = slots_[&instance];
    // Anonymous listeners count towards both caps. With caps of 100 in all and 20 anonymous, the
    // 21st anonymous listener is refused while signed-in ones may still fill the rest.
    if (counts.all >= cap.maxStreams || (anonymous && counts.anonymous >= cap.maxAnonymousStreams))
        return nullptr;
    ++counts.all;
    if (anonymous) ++counts.anonymous;
    return std::make_unique<Slot>(*this, instance, anonymous);
}

void DatabaseRoutes::GiveBack(const Instance& instance, bool anonymous) {
    std::lock_guard lock(slotsMutex_);
    // TakeSlot made this entry and nothing here erases it, so the counts being lowered are the
    // ones it raised.
    Counts& counts = slots_[&instance];
    --counts.all;
    if (anonymous) --counts.anonymous;
}

void DatabaseRoutes::Handle(std::string method, const Request& req, Response& res) {
    const std::string& requestBody = req.body;
    if (method != "GET" && req.Header("Content-Type").rfind("multipart/form-data", 0) == 0)
        return SendError(res, 400, kBadJson);
    // Clients that cannot send PATCH or DELETE tunnel them through POST.
    if (method == "POST") {
        std::string override = req.Header("X-HTTP-Method-Override");
        // The header wins over the query parameter, which is read only when the header is missing
        // or empty.
        if (override.empty()) override = Param(req, "x-http-method").value_or("");
        if (!override.empty()) {
            std::transform(override.begin(), override.end(), override.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            // GET is allowed too. It then reads as usual but stays on the slow pool, because
            // blocking was fixed when POST was registered.
            if (override != "GET" && override != "PUT" && override != "PATCH" && override != "DELETE" &&
                override != "POST")
                return SendError(res, 405, "Method not allowed");
            method = override;
        }
    }
    // The route matched on its suffix, so the last five characters are ".json": "/users/ann.json"
    // leaves "/users/ann" to split.
    Path path = protocol::SplitPath(std::string_view(req.path).substr(0, req.path.size() - 5));
    if (common::Status valid = CheckPath(path); !valid) return SendError(res, valid.Error());

    std::string ns = Param(req, "ns").value_or("");
    Instance* instance = database_.FindByNs(ns);
    if (!instance) return SendError(res, 404, "Database instance not found: " + ns.substr(0, 128));

    Caller caller;
    std::string token = TokenOf(req);
    if (!token.empty()) {
        std::optional<Caller> verified = verifier_(token);
        // A token that fails is refused outright, not treated as an anonymous caller.
        if (!verified) return SendError(res, 401, "Invalid or expired auth token");
        caller = *verified;
    }
    // Set after the token check, which replaces the whole caller and would wipe the address.
    caller.address = req.clientAddress;

    std::string print = Param(req, "print").value_or("");
    if (print != "" && print != "pretty" && print != "silent")
        return SendError(res, 400, "print must be \"pretty\" or \"silent\"");
    const bool pretty = print == "pretty";
    const bool silent = print == "silent";
    // Sends a successful result, or 204 without a body for print=silent. Errors go through
    // SendError, so a silent request still learns that it failed.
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
            // A listener follows the whole node, so filters and shallow are refused rather than
            // ignored.
            if (query.Filters() || query.shallow)
                return SendError(res, 400, "Listeners take no query parameters");
            return Listen(*instance, path, caller, token, res);
        }
        if (!query.shallow && !query.Filters()) {
            // Read even for a silent request, so that a failure is still reported.
            auto text = instance->ReadText(path, caller, pretty);
            if (!text) return SendError(res, text.Error());
            if (silent) return answer({});
            // The text is shared with the instance's cache of texts, not copied.
            res.status = 200;
            return res.Share(std::move(*text), kJsonType);
        }
        std::string body;
        // The text is built inside the callback, so the node pointer is not kept past it. A
        // missing node comes as nullptr and is answered as JSON null.
        common::Status read = instance->Read(path, caller, [&](const json* node) {
            if (silent) return;
            static const json kNull;
            const json& value = node ? *node : kNull;
            if (query.shallow)
                body = tree::Dump(Shallow(value), pretty);
            else
                body = tree::Dump(ApplyQuery(value, query), pretty);
        });
        if (!read) return SendError(res, read.Error());
        return answer(body);
    }

    // The server has held the body to the size and nesting limits before the route runs.
    if (common::Status admitted = database_.AdmitWrite(caller, requestBody.size()); !admitted)
        return SendError(res, admitted.Error());
    // Stays null for DELETE, which makes it a Set of null, the tree's way to remove a node.
    json body;
    if (method != "DELETE") {
        // With exceptions turned off, bad JSON comes back as a discarded value, which becomes a
        // 400 instead of the connection's general 500.
        body = json::parse(requestBody, nullptr, false);
        if (body.is_discarded()) return SendError(res, 400, kBadJson);
    }
    if (method == "POST") {
        common::Result<std::string> key = instance->Push(path, std::move(body), caller);
        if (!key) return SendError(res, key.Error());
        return answer(json{{"name", *key}}.dump(pretty ? 2 : -1));
    }
    if (method != "PUT" && method != "DELETE" && method != "PATCH")
        return SendError(res, 405, "Method not allowed");
    common::Result<json> written = method == "PATCH" ? instance->Update(path, body, caller)
                                                     : instance->Set(path, std::move(body), caller);
    if (!written) return SendError(res, written.Error());
    answer(tree::Dump(*written, pretty));
}

void DatabaseRoutes::Listen(Instance& instance, const Path& path, const Caller& caller,
                            const std::string& token, Response& res) {
    // Taken before subscribing, so a listener over the cap never reaches the instance. If Listen
    // then fails, the return destroys the slot and the count drops again.
    std::unique_ptr<Slot> slot = TakeSlot(instance, token.empty());
    if (!slot) return SendError(res, 429, "Too many listeners; try again later");
    std::function<bool()> stillValid;
    // Copies the verifier and the token because the check outlives this request. For an anonymous
    // listener the function stays empty, which AuthStillValid takes as valid.
    if (!token.empty()) stillValid = [verifier = verifier_, token] { return verifier(token).has_value(); };
    auto subscription = std::make_shared<Subscription>(path, caller, std::move(stillValid));
    if (common::Status listening = instance.Listen(subscription); !listening)
        return SendError(res, listening.Error());
    res.status = 200;
    res.SetHeader("Cache-Control", "no-cache");
    // The instance may queue events from the moment Listen succeeds; they wait in the subscription
    // until the connection has sent its header and pumps.
    res.stream =
        std::make_shared<DatabaseStream>(std::move(subscription), std::move(slot), limits_.keepAlive);
}

} // namespace tumbra::backend
