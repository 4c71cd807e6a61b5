/*
 * Answers each GET /time by reading the system clock during the request, with no state kept
 * between calls.
 */
#include "backend/time/TimeService.h"

#include <chrono>
#include <string>

namespace tumbra::backend {

void RegisterTimeRoutes(Router& router) {
    router.Add(
        "GET", "/time",
        [](const Request&, Response& res) {
            // system_clock counts from the Unix epoch, so 1.5 s after it gives 1500.
            const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch());
            res.Set(std::to_string(now.count()), "text/plain");
            // A cached reading would be a wrong clock.
            res.SetHeader("Cache-Control", "no-store");
        },
        RouteOptions(Authentication::Anyone(), Throttle::None(), BodyLimit::None()));
}

} // namespace tumbra::backend
