#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tumbra::backend {

// Client text (a path, a query value) made fit for one log line: valid UTF-8 whatever the bytes,
// no control characters, at most about `maxBytes` long. Invalid bytes and controls are written
// as \xNN, so the line shows what arrived without breaking a reader of the log.
std::string LogText(std::string_view text, std::size_t maxBytes = 200);

} // namespace tumbra::backend
