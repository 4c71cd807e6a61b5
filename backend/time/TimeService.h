#pragma once

#include "backend/http/Router.h"

namespace tumbra::backend {

// GET /time: the server's clock as Unix milliseconds in decimal text, the game's one trusted clock.
void RegisterTimeRoutes(Router& router);

} // namespace tumbra::backend
