#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "backend/http/Request.h"
#include "backend/limits/RateLimiter.h"
#include "common/Result.h"

namespace tumbra::backend {

// Who a request speaks for, as its route's authentication found it on the header.
struct Identity {
    std::string account; // the signed-in account; empty for none
    bool isOperator = false;
};

// A route's checks, each stated by the route itself: none of them has a default, so a route that
// forgets one does not compile, and none is silently left open.
//
// Who may call the route. A refusal fails with the answer's status as its code.
class Authentication {
public:
    using Check = std::function<common::Result<Identity>(const Request&)>;
    // The route answers every caller alike (the clock, analytics batches, the web game).
    static Authentication Anyone() { return Authentication(nullptr); }
    static Authentication By(Check check) { return Authentication(std::move(check)); }
    common::Result<Identity> Of(const Request& request) const;

private:
    explicit Authentication(Check check) : check_(std::move(check)) {}
    Check check_;
};

// How often a caller may call the route; spent only by requests the authentication let through.
class Throttle {
public:
    using Check = std::function<common::Status(const Request&, const Identity&)>;
    static Throttle None() { return Throttle(nullptr); }
    // One bucket a client address; refused with `status` and `message`.
    static Throttle PerAddress(RateLimiter& limiter, int status, std::string message);
    static Throttle By(Check check) { return Throttle(std::move(check)); }
    common::Status Admit(const Request& request, const Identity& identity) const;

private:
    explicit Throttle(Check check) : check_(std::move(check)) {}
    Check check_;
};

// The largest body the route reads; refused with 413 and `TooLarge()` beyond it, on the header
// when the length is given and while the body is read when it is not.
class BodyLimit {
public:
    // What a request's identity may lower the route's limit to.
    using Lower = std::function<size_t(const Identity&, size_t routeLimit)>;
    // Routes that take no body.
    static BodyLimit None() { return BodyLimit(0, "Payload too large", nullptr); }
    static BodyLimit Bytes(size_t max, std::string tooLarge = "Payload too large", Lower lower = nullptr) {
        return BodyLimit(max, std::move(tooLarge), std::move(lower));
    }
    size_t Max() const { return max_; }
    size_t For(const Identity& identity) const { return lower_ ? lower_(identity, max_) : max_; }
    const std::string& TooLarge() const { return tooLarge_; }

private:
    BodyLimit(size_t max, std::string tooLarge, Lower lower)
        : max_(max), tooLarge_(std::move(tooLarge)), lower_(std::move(lower)) {}
    size_t max_;
    std::string tooLarge_;
    Lower lower_;
};

} // namespace tumbra::backend
