#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/rules/Evaluate.h"
#include "backend/rules/Expression.h"

namespace tumbra::backend::rules {

class RulesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The security rules of one instance, read from a document shaped like the hosted database's:
// {"rules": {".read": ..., "users": {"$uid": {".write": "auth.uid == $uid"}}}}.
//
// A read at a path is allowed when a ".read" at the path or above it is true; a write when a
// ".write" at or above each written path is true and every ".validate" that stands on a changed,
// non-null node of the new data is true. A grant above cannot be taken back below.
class RuleSet {
public:
    // No rules at all: everything is denied.
    RuleSet() = default;

    // Throws RulesError naming the rule's location and the problem.
    static std::shared_ptr<const RuleSet> FromJson(const nlohmann::json& document);
    static std::shared_ptr<const RuleSet> LoadFile(const std::filesystem::path& file);

    bool CanRead(const Path& path, const nlohmann::json* auth, const DataView& data, std::int64_t now) const;

    // `writes` are the non-overlapping replacements of one request; `newData` shows the tree with
    // all of them applied.
    bool CanWrite(const std::vector<Write>& writes, const nlohmann::json* auth, const DataView& data,
                  const DataView& newData, std::int64_t now) const;

private:
    struct Node {
        ExprPtr read, write, validate;
        std::map<std::string, std::unique_ptr<Node>> children;
        std::string wildcardName; // "$uid"
        std::unique_ptr<Node> wildcard;
    };

    static void ParseNode(const nlohmann::json& json, Node& node, const std::string& location,
                          std::vector<std::string>& variables);
    bool ValidateBelow(const Node& node, Context& context, const nlohmann::json& value) const;
    static const Node* Descend(const Node& node, const std::string& key, Context& context);

    Node root_;
};

} // namespace tumbra::backend::rules
