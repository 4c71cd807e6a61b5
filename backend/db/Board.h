#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/store/Store.h"

namespace tumbra::backend {

// A board of the day: the node at `path` holds one record a player, the text "score,milliseconds".
// The server keeps only the records of today on it, and at most `maxRecords`; beyond them the
// lowest goes, so that the top of the board, which players see, always takes a new record.
struct BoardConfig {
    Path path; // empty: the instance has no board
    std::size_t maxRecords = 100000;

    bool On() const { return !path.empty(); }
};

namespace board {

// Whether `record`, a child of the board, is a record of the day at `nowMs`. Anything else (a
// text without a time, an object) counts as none and has no place on the board.
bool OfToday(const nlohmann::json& record, std::int64_t nowMs);

// The keys of the children of `board` that are not of today at `nowMs`.
std::vector<std::string> Stale(const nlohmann::json& board, std::int64_t nowMs);

// The keys of the `count` records that go first when the board is full, first to go first: the
// lowest scores, then the oldest; children that are no records go before any.
std::vector<std::string> Lowest(const nlohmann::json& board, std::size_t count);

} // namespace board
} // namespace tumbra::backend
