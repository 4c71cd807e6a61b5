#pragma once

#include <string>
#include <utility>

#include "common/Result.h"

namespace tumbra::backend {

// The back end's failures carry the HTTP status of their answer as the Error's code; a refusal of
// what the caller sent is a 400.
inline common::Error BadRequest(std::string message) {
    return common::Fail(std::move(message), 400);
}

} // namespace tumbra::backend
