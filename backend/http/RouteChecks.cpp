/*
 * Runs the check a route was built with and returns its verdict; with a null check, authentication
 * yields an empty Identity and the throttle admits.
 */
#include "backend/http/RouteChecks.h"

namespace tumbra::backend {

common::Result<Identity> Authentication::Of(const Request& request) const {
    if (!check_) return Identity{};
    return check_(request);
}

Throttle Throttle::PerAddress(RateLimiter& limiter, int status, std::string message) {
    // The limiter is captured by reference and must outlive the route.
    return Throttle([&limiter, status, message = std::move(message)](const Request& request,
                                                                     const Identity&) -> common::Status {
        if (limiter.Allow(request.clientAddress)) return {};
        return common::Fail(message, status);
    });
}

common::Status Throttle::Admit(const Request& request, const Identity& identity) const {
    if (!check_) return {};
    return check_(request, identity);
}

} // namespace tumbra::backend
