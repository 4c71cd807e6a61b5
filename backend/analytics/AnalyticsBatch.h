#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/Result.h"

namespace tumbra::backend {

struct AnalyticsEvent {
    std::string name;
    std::int64_t timeMillis = 0;
    // {"param": {"string": "v"} | {"long": 1} | {"double": 1.5}}, checked and rebuilt from the input.
    nlohmann::json params = nlohmann::json::object();
};

struct AnalyticsBatch {
    std::string appInstanceId;
    std::vector<AnalyticsEvent> events;
};

// Limits of the ingest, the same as the hosted analytics service keeps, so events that pass here
// would pass there.
inline constexpr std::size_t kMaxAnalyticsEvents = 500;
inline constexpr std::size_t kMaxAnalyticsParams = 25;
inline constexpr std::size_t kMaxAnalyticsNameLength = 40;
inline constexpr std::size_t kMaxAnalyticsStringLength = 100;
inline constexpr std::size_t kMaxAppInstanceIdLength = 128;

// 1-40 letters, digits or underscores starting with a letter, and no reserved prefix.
bool IsValidAnalyticsName(std::string_view name);

// Reads a batch {"appInstanceId", "events": [{"name", "timeMillis", "params"}]}. Bad input fails with
// status 400 and a message naming the offending field, e.g. "events[2].params.score: ...".
common::Result<AnalyticsBatch> ParseAnalyticsBatch(const std::string& body);

} // namespace tumbra::backend
