/*
 * Reads, edits and prints the in-memory JSON tree, where arrays are kept as objects keyed by
 * index. Find walks a path key by key, ValueAt copies what it finds, and SetAt creates or prunes
 * the objects along the way. For output, ToClient turns densely indexed objects back into arrays,
 * and Dump pays for that copy only when HasArrays finds one.
 */
#include "backend/db/Tree.h"

#include <charconv>

namespace tumbra::backend::tree {

using nlohmann::json;

const json* Find(const json& root, const Path& path) {
    const json* node = &root;
    for (const std::string& key : path) {
        if (!node->is_object()) return nullptr;
        auto it = node->find(key);
        if (it == node->end()) return nullptr;
        node = &*it;
    }
    return node->is_null() ? nullptr : node;
}

json ValueAt(const json& root, const Path& path) {
    const json* node = Find(root, path);
    return node ? *node : json();
}

namespace {

// Removes the key at `path[depth..]` below `node`; true when `node` became empty.
bool Remove(json& node, const Path& path, size_t depth) {
    if (depth == path.size()) return true;
    if (!node.is_object()) return false;
    auto it = node.find(path[depth]);
    if (it == node.end()) return false;
    // Pruning runs on the way back up: removing a/b/c from {"a":{"b":{"c":1}}} empties b, then a,
    // then the root, which SetAt turns into null.
    if (Remove(*it, path, depth + 1)) node.erase(it);
    return node.empty();
}

} // namespace

void SetAt(json& root, const Path& path, json value) {
    if (value.is_null()) {
        if (Remove(root, path, 0)) root = json();
        return;
    }
    json* node = &root;
    for (const std::string& key : path) {
        // A leaf in the way gives place to an object: writing a/b over {"a":5} drops the 5.
        if (!node->is_object()) *node = json::object();
        node = &(*node)[key];
    }
    *node = std::move(value);
}

namespace {

// Keys that read as array indices: digits only, no leading zero, within 32 bits.
bool ArrayIndex(const std::string& key, long& index) {
    if (key.empty() || key.size() > 9 || (key.size() > 1 && key[0] == '0')) return false;
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
    return error == std::errc() && end == key.data() + key.size();
}

bool ReadsAsArray(const json& node, long& highest) {
    highest = -1;
    for (auto it = node.begin(); it != node.end(); ++it) {
        long index = 0;
        if (!ArrayIndex(it.key(), index)) return false;
        if (index > highest) highest = index;
    }
    // More than half of the slots up to the highest index must be filled. Keys 0, 1 and 4 give 6 >
    // 5 and read as an array; keys 0 and 3 give 4 > 4, which fails.
    return !node.empty() && static_cast<long>(node.size()) * 2 > highest + 1;
}

bool HasArrays(const json& node) {
    if (!node.is_object()) return false;
    long highest = 0;
    if (ReadsAsArray(node, highest)) return true;
    for (const json& child : node) {
        if (HasArrays(child)) return true;
    }
    return false;
}

} // namespace

json ToClient(const json& node) {
    if (!node.is_object()) return node;
    long highest = -1;
    if (ReadsAsArray(node, highest)) {
        json array = json::array();
        for (long i = 0; i <= highest; ++i) {
            // Looked up by number because the object orders its keys as text, "10" before "2". A
            // gap becomes null.
            auto it = node.find(std::to_string(i));
            array.push_back(it == node.end() ? json() : ToClient(*it));
        }
        return array;
    }
    json object = json::object();
    for (auto it = node.begin(); it != node.end(); ++it)
        object[it.key()] = ToClient(it.value());
    return object;
}

std::string Dump(const json& node, bool pretty) {
    const int indent = pretty ? 2 : -1;
    // Invalid UTF-8 cannot enter the tree (bodies and paths are checked), but a dump must never
    // throw on a reader's thread, so replace rather than fail.
    if (!HasArrays(node)) return node.dump(indent, ' ', false, json::error_handler_t::replace);
    return ToClient(node).dump(indent, ' ', false, json::error_handler_t::replace);
}

} // namespace tumbra::backend::tree
