#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "backend/Refusal.h"
#include "backend/store/Store.h"
#include "common/Result.h"

// What the database accepts as keys, paths and values, matching the hosted database's limits.
namespace tumbra::backend {

constexpr size_t kMaxKeyBytes = 768;
constexpr size_t kMaxDepth = 32;

// Fails with status 400 and the reason unless `key` may name a node.
common::Status CheckKey(std::string_view key);

// Checks every segment and the depth of a request path, failing as CheckKey does.
common::Status CheckPath(const Path& path);

// False when brackets nest deeper than `maxDepth` anywhere in the JSON text; checked before
// parsing so that no body can drive a parser or a tree walk into deep recursion.
bool NestingWithin(std::string_view jsonText, size_t maxDepth);

// Checks a value about to be written `depth` segments below the root and brings it to the tree's
// form: arrays become objects keyed by index, nulls and empty objects vanish, and the server value
// {".sv": "timestamp"} becomes `nowMs`. Fails with status 400 and the reason when it cannot be stored.
common::Status NormalizeValue(nlohmann::json& value, size_t depth, std::int64_t nowMs);

} // namespace tumbra::backend
