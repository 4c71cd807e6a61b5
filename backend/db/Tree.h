#pragma once

#include <nlohmann/json.hpp>

#include "backend/store/Store.h"

// The JSON tree of one database instance, as the memory image keeps it: objects and leaves only,
// no arrays, no null members, no empty objects. An absent node reads as null.
namespace tumbra::backend::tree {

// The node at `path`, or nullptr when there is none.
const nlohmann::json* Find(const nlohmann::json& root, const Path& path);

// A copy of the node at `path`; null when absent.
nlohmann::json ValueAt(const nlohmann::json& root, const Path& path);

// Replaces the node at `path` by a normalised `value`; a null value removes it, and objects left
// empty above it go too.
void SetAt(nlohmann::json& root, const Path& path, nlohmann::json value);

// The tree as clients see it: an object whose keys are all small integers, most of them present,
// reads as an array, as the hosted database answers.
nlohmann::json ToClient(const nlohmann::json& node);

// The JSON text of ToClient(node), without copying the tree when nothing reads as an array.
std::string Dump(const nlohmann::json& node, bool pretty = false);

} // namespace tumbra::backend::tree
