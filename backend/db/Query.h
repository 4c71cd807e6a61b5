#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/store/Store.h"
#include "common/Result.h"

namespace tumbra::backend {

// The ordering and filtering parameters of a database read.
struct Query {
    enum class Order { None, Key, Value, Child };
    Order order = Order::None;
    Path child; // for Order::Child
    std::optional<nlohmann::json> startAt, endAt, equalTo;
    std::optional<size_t> limitToFirst, limitToLast;
    bool shallow = false;

    bool Filters() const { return order != Order::None; }

    // Reads the parameters from their JSON texts, as they arrive in a query string
    // (orderBy="$key", limitToFirst=3); fails with status 400 and the reason. `get` returns the
    // raw text of a parameter or nullopt when it is absent.
    template <typename Get> static common::Status Parse(Get get, Query& query);

    static common::Status ParseOne(const std::string& name, const std::string& text, Query& query);
    common::Status Check() const;
};

// The children of `node` that the query selects, as an object. Order and limits follow the hosted
// database: keys that read as 32-bit integers come first in numeric order, then the others by
// bytes; values order null < false < true < numbers < texts < objects, ties by key.
nlohmann::json ApplyQuery(const nlohmann::json& node, const Query& query);

// A node with every child object replaced by true.
nlohmann::json Shallow(const nlohmann::json& node);

template <typename Get> common::Status Query::Parse(Get get, Query& query) {
    for (const char* name :
         {"orderBy", "startAt", "endAt", "equalTo", "limitToFirst", "limitToLast", "shallow"}) {
        if (std::optional<std::string> text = get(name)) {
            if (common::Status parsed = ParseOne(name, *text, query); !parsed) return parsed;
        }
    }
    return query.Check();
}

} // namespace tumbra::backend
