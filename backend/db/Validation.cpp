/*
 * Checks keys, paths and values before they are stored, and rewrites values into the tree's form.
 * CheckPath and the recursive Normalize both rely on CheckKey, so a name is held to the same rules
 * in a path and in a body. NestingWithin works on raw text, ahead of parsing. When NormalizeValue
 * fails, the value may be left partly rewritten.
 */
#include "backend/db/Validation.h"

namespace tumbra::backend {

using nlohmann::json;

common::Status CheckKey(std::string_view key) {
    if (key.empty()) return BadRequest("Invalid key: keys can't be empty");
    if (key.size() > kMaxKeyBytes) return BadRequest("Invalid key: longer than 768 bytes");
    // Unsigned, because bytes of multi-byte UTF-8 would be negative in a signed char and pass for
    // control characters.
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7f || c == '.' || c == '$' || c == '#' || c == '[' || c == ']' || c == '/')
            return BadRequest("Invalid key \"" + std::string(key.substr(0, 64)) +
                              "\": keys can't contain . $ # [ ] / or control characters");
    }
    // The tree's text must stay valid UTF-8 for every reader.
    try {
        (void)json(std::string(key)).dump();
    } catch (const json::exception&) {
        return BadRequest("Invalid key: not valid UTF-8");
    }
    return {};
}

common::Status CheckPath(const Path& path) {
    if (path.size() > kMaxDepth) return BadRequest("Invalid path: deeper than 32 levels");
    for (const std::string& key : path) {
        if (common::Status valid = CheckKey(key); !valid)
            return BadRequest("Invalid path: " + valid.Error().message);
    }
    return {};
}

bool NestingWithin(std::string_view text, size_t maxDepth) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skipping the character after a backslash keeps an escaped quote from ending the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

namespace {

bool IsTimestamp(const json& value) {
    if (!value.is_object() || value.size() != 1) return false;
    auto it = value.find(".sv");
    return it != value.end() && *it == "timestamp";
}

common::Status Normalize(json& value, size_t depth, std::int64_t nowMs) {
    // Must come before the key check, which would refuse ".sv" for its dot.
    if (IsTimestamp(value)) {
        value = nowMs;
        return {};
    }
    if (value.is_array()) {
        json object = json::object();
        for (size_t i = 0; i < value.size(); ++i)
            object[std::to_string(i)] = std::move(value[i]);
        value = std::move(object);
    }
    if (!value.is_object()) return {};
    // Depth counts from the root, so a leaf may sit at depth 32 but an object may not.
    if (depth >= kMaxDepth) return BadRequest("Invalid data: deeper than 32 levels");
    for (auto it = value.begin(); it != value.end();) {
        if (common::Status valid = CheckKey(it.key()); !valid)
            return BadRequest("Invalid data; " + valid.Error().message);
        if (common::Status valid = Normalize(it.value(), depth + 1, nowMs); !valid) return valid;
        // The child is already normalised here. In {"a":{"b":null}} b is erased, a turns null and
        // is erased in turn, and the whole value ends as null.
        if (it->is_null() || (it->is_object() && it->empty()))
            it = value.erase(it);
        else
            ++it;
    }
    if (value.empty()) value = json();
    return {};
}

} // namespace

common::Status NormalizeValue(json& value, size_t depth, std::int64_t nowMs) {
    if (depth > kMaxDepth) return BadRequest("Invalid path: deeper than 32 levels");
    return Normalize(value, depth, nowMs);
}

} // namespace tumbra::backend
