#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backend/http/Request.h"
#include "backend/http/RouteChecks.h"

namespace tumbra::backend {

using Handler = std::function<void(const Request&, Response&)>;

// What the checks decide from a request's header alone, before a byte of its body is read:
// whether it goes on (status 0) or is refused with `status` and `message`, and the largest body
// this request may send.
struct Admission {
    int status = 0;
    std::string message;
    size_t maxBodyBytes = 0;
};
// Writes a refusal in the answer format of a family of routes.
using RefusalWriter = void (*)(Response& res, int status, const std::string& message);

// What the server checks for a route before its handler runs, and where the handler runs.
struct RouteOptions {
    RouteOptions(Authentication who, Throttle rate, BodyLimit limit)
        : auth(std::move(who)), throttle(std::move(rate)), body(std::move(limit)) {}

    // Checked in this order once the header is complete: a refusal costs the client its header,
    // never its body, and a caller refused its credential spends no rate.
    Authentication auth;
    Throttle throttle;
    BodyLimit body;
    // Every body is held to one nesting depth before anything parses it; refused with 400.
    std::string tooDeep = "Invalid data: deeper than 32 levels";
    RefusalWriter refuse = nullptr; // null: {"error": message}
    // Slow work (password hashing) runs on a pool of its own, so the connections' threads never
    // wait for it.
    bool blocking = false;
    // The handler may answer later (Response::later): writes are answered once their commit is
    // on disk, and no thread waits for it meanwhile.
    bool answersLater = false;
    // Set: requests it holds true for run on the pool of reads that take long (sorted queries),
    // so they never hold up the connections' threads.
    std::function<bool(const Request&)> runsAside;

    // The route's checks applied to a request's header.
    Admission Admit(const Request& request) const;
};

struct Route {
    Handler handler;
    RouteOptions options;
};

// Routes by method and decoded path: exact paths first, then paths by their ending.
class Router {
public:
    void Add(const std::string& method, const std::string& path, Handler handler, RouteOptions options);
    void AddSuffix(const std::string& method, const std::string& suffix, Handler handler,
                   RouteOptions options);
    // Takes the requests of `method` that no other route takes: the routes keep their paths
    // whatever files the web site holds.
    void SetFallback(const std::string& method, Handler handler, RouteOptions options);

    // nullptr when no route takes the request.
    const Route* Find(std::string_view method, std::string_view path) const;
    // The largest body any route takes.
    size_t MaxBodyBytes() const { return maxBodyBytes_; }

private:
    struct SuffixRoute {
        std::string method;
        std::string suffix;
        Route route;
    };
    std::unordered_map<std::string, Route> exact_; // "METHOD path"
    std::vector<SuffixRoute> suffixes_;
    std::string fallbackMethod_;
    std::optional<Route> fallback_;
    size_t maxBodyBytes_ = 0;
};

// {"error": message}: the refusal of every route without its own format.
void RefuseWithError(Response& res, int status, const std::string& message);

} // namespace tumbra::backend
