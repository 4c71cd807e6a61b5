#pragma once

#include <string>
#include <string_view>
#include <vector>

// Slash-separated database paths, shared by the server and the game's cloud client.
namespace tumbra::protocol {

using PathSegments = std::vector<std::string>;

// "users/abc/state/" and "/users//abc/state" both give {"users", "abc", "state"}: empty segments
// carry no meaning in a database path.
PathSegments SplitPath(std::string_view path);

// The segments joined by "/", without leading or trailing slash; "" for the root.
std::string JoinPath(const PathSegments& segments);

// True when `prefix` names `path` itself or one of its ancestors.
bool IsPrefixOf(const PathSegments& prefix, const PathSegments& path);

} // namespace tumbra::protocol
