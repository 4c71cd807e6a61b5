/*
 * Maps a method and path to a Route and decides whether a request may enter it. Find prefers an
 * exact match, then the suffix routes in the order they were added, then the fallback. Each
 * registration also raises the shared body maximum to the largest limit of the routes added.
 */
#include "backend/http/Router.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace tumbra::backend {

void Router::Add(const std::string& method, const std::string& path, Handler handler, RouteOptions options) {
    maxBodyBytes_ = std::max(maxBodyBytes_, options.body.Max());
    // Adding the same method and path again replaces the earlier route, but the body maximum never
    // shrinks.
    exact_.insert_or_assign(method + " " + path, Route{std::move(handler), std::move(options)});
}

void Router::AddSuffix(const std::string& method, const std::string& suffix, Handler handler,
                       RouteOptions options) {
    maxBodyBytes_ = std::max(maxBodyBytes_, options.body.Max());
    suffixes_.push_back({method, suffix, Route{std::move(handler), std::move(options)}});
}

void Router::SetFallback(const std::string& method, Handler handler, RouteOptions options) {
    maxBodyBytes_ = std::max(maxBodyBytes_, options.body.Max());
    fallbackMethod_ = method;
    fallback_.emplace(Route{std::move(handler), std::move(options)});
}

const Route* Router::Find(std::string_view method, std::string_view path) const {
    std::string key;
    key.reserve(method.size() + 1 + path.size());
    key.append(method).append(" ").append(path);
    if (auto it = exact_.find(key); it != exact_.end()) return &it->second;
    for (const SuffixRoute& entry : suffixes_) {
        // The path must be longer than the suffix: for ".json", "/.json" matches and ".json" alone
        // does not.
        if (entry.method == method && path.size() > entry.suffix.size() &&
            path.substr(path.size() - entry.suffix.size()) == entry.suffix && path.front() == '/')
            return &entry.route;
    }
    if (fallback_ && method == fallbackMethod_) return &*fallback_;
    return nullptr;
}

// Authentication goes first, so a refused caller spends nothing of the throttle, and the body
// limit can depend on the identity. Status 0 means admitted; a refusal carries its error code and
// a limit of 0.
Admission RouteOptions::Admit(const Request& request) const {
    common::Result<Identity> identity = auth.Of(request);
    if (!identity) return {identity.Error().code, identity.Error().message, 0};
    if (common::Status admitted = throttle.Admit(request, *identity); !admitted)
        return {admitted.Error().code, admitted.Error().message, 0};
    return {0, {}, body.For(*identity)};
}

void RefuseWithError(Response& res, int status, const std::string& message) {
    using nlohmann::json;
    res.status = status;
    // Invalid UTF-8 in the message is replaced, where the default handler would throw.
    res.Set(json{{"error", message}}.dump(-1, ' ', false, json::error_handler_t::replace),
            "application/json; charset=utf-8");
}

} // namespace tumbra::backend
