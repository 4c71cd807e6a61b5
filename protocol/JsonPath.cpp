/*
 * Turns slash-separated paths into segment lists and back, and compares them by whole segments.
 */
#include "protocol/JsonPath.h"

#include <algorithm>

namespace tumbra::protocol {

PathSegments SplitPath(std::string_view path) {
    PathSegments segments;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        // For "a//b" the ends are 1, 2 and 4; the second segment is empty and dropped.
        if (end > start) segments.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

std::string JoinPath(const PathSegments& segments) {
    std::string joined;
    for (const std::string& segment : segments) {
        if (!joined.empty()) joined += '/';
        joined += segment;
    }
    return joined;
}

bool IsPrefixOf(const PathSegments& prefix, const PathSegments& path) {
    // The size check must come first: std::equal would read past the end of a shorter path.
    return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

} // namespace tumbra::protocol
