/*
 * Builds REST addresses for nodes of one database instance. The constructor splits the instance
 * URL into base and query, Child derives deeper references that share both, and RestUrl joins them
 * with the escaped path and extra parameters.
 */
#include "cloud/DatabaseReference.h"

#include "engine/net/HttpUrl.h"
#include "protocol/JsonPath.h"

namespace Korvel {

DatabaseReference::DatabaseReference(const std::string& instanceUrl) {
    const size_t q = instanceUrl.find('?');
    base_ = instanceUrl.substr(0, q);
    if (q != std::string::npos) query_ = instanceUrl.substr(q + 1);
    while (!base_.empty() && base_.back() == '/')
        base_.pop_back();
}

std::string DatabaseReference::NormalizePath(const std::string& path) {
    return tumbra::protocol::JoinPath(tumbra::protocol::SplitPath(path));
}

// Works on a copy, so the parent stays unchanged: child "x//y/" of "a" has the path "a/x/y".
DatabaseReference DatabaseReference::Child(const std::string& path) const {
    DatabaseReference child = *this;
    child.path_ = NormalizePath(path_ + "/" + path);
    return child;
}

std::string
DatabaseReference::RestUrl(const std::vector<std::pair<std::string, std::string>>& parameters) const {
    std::string url = base_ + "/";
    bool first = true;
    for (const std::string& segment : tumbra::protocol::SplitPath(path_)) {
        if (!first) url += '/';
        url += engine::UrlEscape(segment);
        first = false;
    }
    // The suffix follows the last segment; for the root the result is base + "/.json".
    url += ".json";
    // The instance's own query goes in as it was given, while added keys and values are escaped.
    std::string query = query_;
    for (const auto& [key, value] : parameters) {
        if (!query.empty()) query += '&';
        query += engine::UrlEscape(key) + "=" + engine::UrlEscape(value);
    }
    if (!query.empty()) url += "?" + query;
    return url;
}

} // namespace Korvel
