#include "backend/time/TimeService.h"

#include <httplib.h>

#include <chrono>
#include <string>

namespace tumbra::backend {

void RegisterTimeRoutes(httplib::Server& server) {
    server.Get("/time", [](const httplib::Request&, httplib::Response& res) {
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        res.set_content(std::to_string(now.count()), "text/plain");
        // A cached reading would be a wrong clock.
        res.set_header("Cache-Control", "no-store");
    });
}

} // namespace tumbra::backend
