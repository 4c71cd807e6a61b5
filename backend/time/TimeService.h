#pragma once

namespace httplib {
class Server;
}

namespace tumbra::backend {

// GET /time: the server's clock as Unix milliseconds in decimal text, the game's one trusted clock.
void RegisterTimeRoutes(httplib::Server& server);

} // namespace tumbra::backend
