#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/rules/Expression.h"
#include "backend/store/Store.h"

namespace tumbra::backend::rules {

// A read-only view of one version of an instance's tree: the data before a write, or the data as
// it would be after it.
class DataView {
public:
    virtual ~DataView() = default;
    // The node at `path`; null when absent.
    virtual nlohmann::json At(const Path& path) const = 0;
};

struct Context {
    const nlohmann::json* auth = nullptr;         // null, or {"uid": ..., "provider": ..., "token": {...}}
    const DataView* data = nullptr;               // current data; `root` and `data` read it
    const DataView* newData = nullptr;            // data after the write; absent for reads
    Path location;                                // where the rule stands
    std::map<std::string, std::string> variables; // "$uid" -> the key it matched
    std::int64_t now = 0;
};

// True only when the expression evaluates to the boolean true. Any error (a method on the wrong
// type, a member of null, comparing a snapshot) makes the condition false, as a rule failing
// closed should.
bool EvaluateCondition(const Expr& expr, const Context& context);

} // namespace tumbra::backend::rules
