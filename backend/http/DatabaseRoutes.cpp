#include "backend/http/DatabaseRoutes.h"

#include <algorithm>
#include <cctype>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "backend/db/Query.h"
#include "backend/db/Tree.h"
#include "backend/db/Validation.h"

namespace tumbra::backend {

using nlohmann::json;

namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kRoute = R"(/.*\.json)";
constexpr const char* kBadJson = "Invalid data; couldn't parse JSON object, array, or value.";

std::optional<std::string> Param(const httplib::Request& req, const char* name) {
    if (!req.has_param(name)) return std::nullopt;
    return req.get_param_value(name);
}

// The ID token of a request: ?auth=, ?access_token= or an Authorization: Bearer header.
std::string TokenOf(const httplib::Request& req) {
    if (req.has_param("auth")) return req.get_param_value("auth");
    if (req.has_param("access_token")) return req.get_param_value("access_token");
    std::string header = req.get_header_value("Authorization");
    if (header.rfind("Bearer ", 0) == 0) return header.substr(7);
    return {};
}

} // namespace

void SendError(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    res.set_content(json{{"error", message}}.dump(-1, ' ', false, json::error_handler_t::replace), kJsonType);
}

void SendError(httplib::Response& res, const common::Error& error) {
    SendError(res, error.code, error.message);
}

DatabaseRoutes::DatabaseRoutes(Database& database, Verifier verifier, Limits limits)
    : database_(database), verifier_(std::move(verifier)), limits_(limits) {}

void DatabaseRoutes::Register(httplib::Server& server) {
    // Bodies are read here rather than by httplib, which would take a form-encoded body (what
    // curl sends by default) as query parameters and refuse it beyond 8 KiB.
    auto route = [this](const char* method) {
        return [this, method](const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& reader) {
            if (req.is_multipart_form_data()) return SendError(res, 400, kBadJson);
            std::string body;
            bool tooLarge = false;
            bool read = reader([&](const char* data, size_t size) {
                if (body.size() + size > limits_.maxBodyBytes) {
                    tooLarge = true;
                    return false;
                }
                body.append(data, size);
                return true;
            });
            // httplib refuses a declared length beyond the limit before any byte arrives.
            if (tooLarge || res.status == 413) return SendError(res, 413, "Payload too large");
            if (!read) return SendError(res, 400, "The request body could not be read");
            Handle(method, req, res, body);
        };
    };
    server.Get(kRoute,
               [this](const httplib::Request& req, httplib::Response& res) { Handle("GET", req, res, {}); });
    server.Put(kRoute, route("PUT"));
    server.Patch(kRoute, route("PATCH"));
    server.Post(kRoute, route("POST"));
    server.Delete(kRoute, route("DELETE"));
    server.Options(kRoute, [](const httplib::Request&, httplib::Response& res) {
        SendError(res, 405, "Method not allowed");
    });
}

void DatabaseRoutes::CloseStreams() {
    database_.CloseListeners();
}

void DatabaseRoutes::Handle(std::string method, const httplib::Request& req, httplib::Response& res,
                            const std::string& requestBody) {
    // Clients that cannot send PATCH or DELETE tunnel them through POST.
    if (method == "POST") {
        std::string override = req.get_header_value("X-HTTP-Method-Override");
        if (override.empty()) override = Param(req, "x-http-method").value_or("");
        if (!override.empty()) {
            std::transform(override.begin(), override.end(), override.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            if (override != "GET" && override != "PUT" && override != "PATCH" && override != "DELETE" &&
                override != "POST")
                return SendError(res, 405, "Method not allowed");
            method = override;
        }
    }
    Path path = protocol::SplitPath(std::string_view(req.path).substr(0, req.path.size() - 5));
    if (common::Status valid = CheckPath(path); !valid) return SendError(res, valid.Error());

    std::string ns = Param(req, "ns").value_or("");
    Instance* instance = database_.FindByNs(ns);
    if (!instance) return SendError(res, 404, "Database instance not found: " + ns.substr(0, 128));

    Caller caller;
    std::string token = TokenOf(req);
    if (!token.empty()) {
        std::optional<Caller> verified = verifier_(token);
        if (!verified) return SendError(res, 401, "Invalid or expired auth token");
        caller = *verified;
    }
    caller.address = req.remote_addr;

    std::string print = Param(req, "print").value_or("");
    if (print != "" && print != "pretty" && print != "silent")
        return SendError(res, 400, "print must be \"pretty\" or \"silent\"");
    const bool pretty = print == "pretty";
    const bool silent = print == "silent";
    auto answer = [&](const std::string& body) {
        if (silent) {
            res.status = 204;
            return;
        }
        res.status = 200;
        res.set_content(body, kJsonType);
    };

    if (method == "GET") {
        Query query;
        auto get = [&](const char* name) { return Param(req, name); };
        if (common::Status parsed = Query::Parse(get, query); !parsed) return SendError(res, parsed.Error());
        if (req.get_header_value("Accept").find("text/event-stream") != std::string::npos) {
            if (query.Filters() || query.shallow)
                return SendError(res, 400, "Listeners take no query parameters");
            return Listen(*instance, path, caller, token, req, res);
        }
        if (!query.shallow && !query.Filters()) {
            auto text = instance->ReadText(path, caller, pretty);
            if (!text) return SendError(res, text.Error());
            return answer(**text);
        }
        std::string body;
        common::Status read = instance->Read(path, caller, [&](const json* node) {
            if (silent) return;
            static const json kNull;
            const json& value = node ? *node : kNull;
            if (query.shallow)
                body = tree::Dump(Shallow(value), pretty);
            else
                body = tree::Dump(ApplyQuery(value, query), pretty);
        });
        if (!read) return SendError(res, read.Error());
        return answer(body);
    }

    if (common::Status admitted = database_.AdmitWrite(caller, requestBody.size()); !admitted)
        return SendError(res, admitted.Error());
    if (method != "DELETE") {
        if (requestBody.size() > limits_.maxBodyBytes) return SendError(res, 413, "Payload too large");
        if (!NestingWithin(requestBody, kMaxDepth + 1))
            return SendError(res, 400, "Invalid data: deeper than 32 levels");
    }
    json body;
    if (method != "DELETE") {
        body = json::parse(requestBody, nullptr, false);
        if (body.is_discarded()) return SendError(res, 400, kBadJson);
    }
    if (method == "POST") {
        common::Result<std::string> key = instance->Push(path, std::move(body), caller);
        if (!key) return SendError(res, key.Error());
        return answer(json{{"name", *key}}.dump(pretty ? 2 : -1));
    }
    if (method != "PUT" && method != "DELETE" && method != "PATCH")
        return SendError(res, 405, "Method not allowed");
    common::Result<json> written = method == "PATCH" ? instance->Update(path, body, caller)
                                                     : instance->Set(path, std::move(body), caller);
    if (!written) return SendError(res, written.Error());
    answer(tree::Dump(*written, pretty));
}

void DatabaseRoutes::Listen(Instance& instance, const Path& path, const Caller& caller,
                            const std::string& token, const httplib::Request&, httplib::Response& res) {
    if (streams_.fetch_add(1) >= limits_.maxStreams) {
        streams_.fetch_sub(1);
        return SendError(res, 429, "Too many listeners; try again later");
    }
    std::function<bool()> stillValid;
    if (!token.empty()) stillValid = [verifier = verifier_, token] { return verifier(token).has_value(); };
    auto subscription = std::make_shared<Subscription>(path, caller, std::move(stillValid));
    if (common::Status listening = instance.Listen(subscription); !listening) {
        streams_.fetch_sub(1);
        return SendError(res, listening.Error());
    }
    res.status = 200;
    res.set_header("Cache-Control", "no-cache");
    const auto keepAlive = limits_.keepAlive;
    res.set_chunked_content_provider(
        "text/event-stream",
        [subscription, keepAlive](size_t, httplib::DataSink& sink) {
            Subscription::Next next = subscription->Wait(keepAlive);
            if (next.closed) {
                sink.done();
                return true;
            }
            if (next.text.empty()) {
                if (!subscription->AuthStillValid())
                    subscription->Close(
                        Subscription::Event("auth_revoked", "\"credential is no longer valid\""));
                else
                    next.text = Subscription::Event("keep-alive", "null");
            }
            if (!next.text.empty() && !sink.write(next.text.data(), next.text.size())) {
                subscription->Close();
                return false;
            }
            return true;
        },
        [this, subscription](bool) {
            subscription->Close();
            streams_.fetch_sub(1);
        });
}

} // namespace tumbra::backend
