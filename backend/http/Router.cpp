#include "backend/http/Router.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace tumbra::backend {

void Router::Add(const std::string& method, const std::string& path, Handler handler, RouteOptions options) {
    maxBodyBytes_ = std::max(maxBodyBytes_, options.maxBodyBytes);
    exact_[method + " " + path] = {std::move(handler), std::move(options)};
}

void Router::AddSuffix(const std::string& method, const std::string& suffix, Handler handler,
                       RouteOptions options) {
    maxBodyBytes_ = std::max(maxBodyBytes_, options.maxBodyBytes);
    suffixes_.push_back({method, suffix, {std::move(handler), std::move(options)}});
}

void Router::SetFallback(const std::string& method, Handler handler, RouteOptions options) {
    maxBodyBytes_ = std::max(maxBodyBytes_, options.maxBodyBytes);
    fallbackMethod_ = method;
    fallback_ = {std::move(handler), std::move(options)};
}

const Route* Router::Find(std::string_view method, std::string_view path) const {
    std::string key;
    key.reserve(method.size() + 1 + path.size());
    key.append(method).append(" ").append(path);
    if (auto it = exact_.find(key); it != exact_.end()) return &it->second;
    for (const SuffixRoute& entry : suffixes_) {
        if (entry.method == method && path.size() > entry.suffix.size() &&
            path.substr(path.size() - entry.suffix.size()) == entry.suffix && path.front() == '/')
            return &entry.route;
    }
    if (fallback_.handler && method == fallbackMethod_) return &fallback_;
    return nullptr;
}

void RefuseWithError(Response& res, int status, const std::string& message) {
    using nlohmann::json;
    res.status = status;
    res.Set(json{{"error", message}}.dump(-1, ' ', false, json::error_handler_t::replace),
            "application/json; charset=utf-8");
}

} // namespace tumbra::backend
