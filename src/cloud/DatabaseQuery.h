#pragma once
// A prepared read with an ordering and limits, turned into the REST query parameters.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Korvel {

struct DatabaseQuery {
    enum class Order { None, Key, Value, Child, Priority };

    std::string dbKey;
    std::string path;
    Order order = Order::None;
    std::string childPath; // Order::Child
    std::optional<nlohmann::json> startAt, endAt, equalTo;
    std::optional<int> limitToFirst, limitToLast;

    // orderBy="$key", startAt=3, limitToFirst=10, each value as JSON text.
    std::vector<std::pair<std::string, std::string>> Parameters() const;
};

} // namespace Korvel
