// The HTTP face of AuthService: the identity-toolkit and secure-token REST dialect, so the game's
// client (or any client of the hosted service) signs in here unchanged.
#include "backend/auth/AuthService.h"

#include "backend/LogText.h"
#include "backend/auth/Crypto.h"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <functional>
#include <optional>
#include <string_view>

namespace tumbra::backend {

namespace {

using nlohmann::json;

// Sign-in bodies are a few hundred bytes; anything far larger is not a sign-in.
constexpr std::size_t kMaxBodySize = 64 * 1024;

constexpr const char* kBadApiKey = "API key not valid. Please pass a valid API key.";

const char* StatusName(int status) {
    if (status == 503) return "UNAVAILABLE";
    return status < 500 ? "INVALID_ARGUMENT" : "INTERNAL";
}

void SendError(Response& res, int status, const std::string& message, const char* reason = "invalid") {
    const json body = {
        {"error",
         {{"code", status},
          {"message", message},
          {"errors", json::array({{{"message", message}, {"domain", "global"}, {"reason", reason}}})},
          {"status", StatusName(status)}}}};
    res.status = status;
    res.Set(body.dump(), "application/json");
}

// The refusals the server makes before a route runs, in the service's own format; the hosted
// service names a wrong key a bad request, and every other refusal invalid.
void Refuse(Response& res, int status, const std::string& message) {
    SendError(res, status, message, message == kBadApiKey ? "badRequest" : "invalid");
}

void SendJson(Response& res, const json& body) {
    res.status = 200;
    res.Set(body.dump(), "application/json");
    // Answers carry tokens: no cache may keep them.
    res.SetHeader("Cache-Control", "no-store");
}

// A JSON object body or an application/x-www-form-urlencoded one (the token endpoint accepts
// both); nullopt when it is neither.
std::optional<json> ParseBody(const Request& req, bool allowForm) {
    const std::string type = req.Header("Content-Type");
    const bool isForm = type.rfind("application/x-www-form-urlencoded", 0) == 0;
    if (allowForm && isForm) {
        json fields = json::object();
        std::string_view rest = req.body;
        while (!rest.empty()) {
            const auto amp = rest.find('&');
            const std::string_view pair = rest.substr(0, amp);
            rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
            if (pair.empty()) continue;
            const auto eq = pair.find('=');
            fields[PercentDecode(pair.substr(0, eq), true)] =
                eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1), true);
        }
        return fields;
    }
    if (req.body.find_first_not_of(" \t\r\n") == std::string::npos) return json::object();
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return std::nullopt;
    return body;
}

std::string StringField(const json& body, const char* name) {
    const auto it = body.find(name);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

json SignInBody(const SignInResult& result, const std::string& kind) {
    json body = {{"kind", kind},
                 {"idToken", result.idToken},
                 {"refreshToken", result.refreshToken},
                 {"expiresIn", std::to_string(result.expiresInSeconds)},
                 {"localId", result.uid}};
    if (!result.email.empty()) body["email"] = result.email;
    return body;
}

json UserBody(const Account& account) {
    json providers = json::array();
    json user = {{"localId", account.uid},
                 {"createdAt", std::to_string(account.createdAtMillis)},
                 {"lastLoginAt", std::to_string(account.lastLoginAtMillis)}};
    if (!account.email.empty()) {
        providers.push_back({{"providerId", "password"},
                             {"federatedId", account.email},
                             {"email", account.email},
                             {"rawId", account.email}});
        user["email"] = account.email;
        user["emailVerified"] = false;
    }
    user["providerUserInfo"] = providers;
    return user;
}

constexpr const char* kInternalError = "INTERNAL_ERROR : the sign-in service failed; see the server log";

std::string BearerOf(const Request& req) {
    const std::string header = req.Header("Authorization");
    return header.rfind("Bearer ", 0) == 0 ? header.substr(7) : std::string();
}

AccountRequest AccountRequestOf(const json& body, const Request& req) {
    return {StringField(body, "idToken"), StringField(body, "localId"), BearerOf(req)};
}

// A refusal of the service, in the protocol's words; a failure of the service itself is logged
// and answered without its cause.
void SendFailure(Response& res, const common::Error& error) {
    if (error.code < 500) return SendError(res, error.code, error.message);
    spdlog::error("auth: {}", error.message);
    if (error.code == 503)
        return SendError(res, 503, "UNAVAILABLE : the account store cannot take writes now; try again later",
                         "backendError");
    SendError(res, 500, kInternalError, "backendError");
}

template <typename Outcome, typename OnSuccess>
void Answer(Response& res, const Outcome& outcome, const OnSuccess& onSuccess) {
    if (outcome) return onSuccess(*outcome);
    SendFailure(res, outcome.Error());
}

void Settle(Response& res, const common::Status& outcome, const json& onSuccess) {
    if (outcome) return SendJson(res, onSuccess);
    SendFailure(res, outcome.Error());
}

// Each route's work, given the service, the parsed body and the request; answers through `res`.
using RouteWork = void (*)(AuthService& auth, const json& body, const Request& req, Response& res);

void SignUpRoute(AuthService& auth, const json& body, const Request&, Response& res) {
    const std::string email = StringField(body, "email");
    const std::string password = StringField(body, "password");
    const auto signedUp = [&](const SignInResult& result) {
        SendJson(res, SignInBody(result, "identitytoolkit#SignupNewUserResponse"));
    };
    if (email.empty() && password.empty()) {
        if (body.contains("email") || body.contains("password")) return SendError(res, 400, "INVALID_EMAIL");
        return Answer(res, auth.SignInAnonymously(), signedUp);
    }
    if (email.empty()) return SendError(res, 400, "MISSING_EMAIL");
    if (password.empty()) return SendError(res, 400, "MISSING_PASSWORD");
    Answer(res, auth.SignUpWithPassword(email, password), signedUp);
}

void SignInWithPasswordRoute(AuthService& auth, const json& body, const Request&, Response& res) {
    const std::string email = StringField(body, "email");
    if (email.empty()) return SendError(res, 400, "INVALID_EMAIL");
    Answer(res, auth.SignInWithPassword(email, StringField(body, "password")),
           [&](const SignInResult& result) {
               json answerBody = SignInBody(result, "identitytoolkit#VerifyPasswordResponse");
               answerBody["registered"] = true;
               answerBody["displayName"] = "";
               SendJson(res, answerBody);
           });
}

void LookupRoute(AuthService& auth, const json& body, const Request&, Response& res) {
    Answer(res, auth.Lookup(StringField(body, "idToken")), [&](const Account& account) {
        SendJson(res, {{"kind", "identitytoolkit#GetAccountInfoResponse"},
                       {"users", json::array({UserBody(account)})}});
    });
}

// Deletion and revocation take the account's own ID token, or the operator's token as a bearer
// with the account's localId, as the hosted service's administrators send it.
void DeleteRoute(AuthService& auth, const json& body, const Request& req, Response& res) {
    Settle(res, auth.DeleteAccount(AccountRequestOf(body, req)),
           {{"kind", "identitytoolkit#DeleteAccountResponse"}});
}

// A revocation is an update that sets validSince, the moment before which tokens are void; the
// server takes its own clock for it, so the request's ID token is void too. Other changes to an
// account are not offered.
void UpdateRoute(AuthService& auth, const json& body, const Request& req, Response& res) {
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.key() != "idToken" && it.key() != "localId" && it.key() != "validSince" &&
            it.key() != "returnSecureToken")
            return SendError(res, 400, "OPERATION_NOT_ALLOWED : only validSince can be updated");
    }
    if (!body.contains("validSince"))
        return SendError(res, 400, "OPERATION_NOT_ALLOWED : only validSince can be updated");
    Settle(res, auth.RevokeSessions(AccountRequestOf(body, req)),
           {{"kind", "identitytoolkit#SetAccountInfoResponse"}});
}

// Provider sign-ins need a verifier that checks the provider's credential; without one,
// accepting them would let anybody claim any identity.
void SignInWithIdpRoute(AuthService&, const json&, const Request&, Response& res) {
    SendError(res, 400, "OPERATION_NOT_ALLOWED : no identity provider verifier is configured on this server");
}

void TokenRoute(AuthService& auth, const json& body, const Request&, Response& res) {
    const std::string grantType = StringField(body, "grant_type");
    if (grantType != "refresh_token")
        return SendError(res, 400, grantType.empty() ? "MISSING_GRANT_TYPE" : "INVALID_GRANT_TYPE");
    Answer(res, auth.Refresh(StringField(body, "refresh_token")), [&](const SignInResult& result) {
        SendJson(res, {{"access_token", result.idToken},
                       {"expires_in", std::to_string(result.expiresInSeconds)},
                       {"token_type", "Bearer"},
                       {"refresh_token", result.refreshToken},
                       {"id_token", result.idToken},
                       {"user_id", result.uid},
                       {"project_id", auth.Settings().projectId}});
    });
}

// Parses the body for `work`, and turns an unexpected failure into a 500 answer instead of a
// dropped connection.
Handler Guarded(AuthService& auth, bool allowForm, RouteWork work) {
    return [&auth, allowForm, work](const Request& req, Response& res) {
        try {
            const auto body = ParseBody(req, allowForm);
            if (!body) return SendError(res, 400, "INVALID_JSON : the request body must be a JSON object");
            work(auth, *body, req, res);
        } catch (const std::exception& error) {
            spdlog::error("auth: {} {} failed: {}", req.method, LogText(req.path), error.what());
            SendError(res, 500, kInternalError, "backendError");
        }
    };
}

} // namespace

Authentication AuthService::ApiKeyCheck() const {
    return Authentication::By([this](const Request& req) -> common::Result<Identity> {
        std::string key = req.Param("key");
        if (key.empty()) key = req.Header("X-Goog-Api-Key");
        if (!crypto::ConstantTimeEquals(key, settings_.apiKey)) return common::Fail(kBadApiKey, 400);
        return Identity{};
    });
}

RouteOptions AuthService::SignInRouteOptions(Throttle throttle) const {
    RouteOptions options(
        ApiKeyCheck(), std::move(throttle),
        BodyLimit::Bytes(kMaxBodySize, "PAYLOAD_TOO_LARGE : the request body exceeds 64 KiB"));
    options.tooDeep = "INVALID_JSON : the request body must be a JSON object";
    options.refuse = Refuse;
    options.blocking = true;
    return options;
}

void AuthService::RegisterRoutes(Router& router) {
    const char* identity = "identitytoolkit.googleapis.com";
    // Sign-ups and password sign-ins are held to their address's rate before any other work: a
    // storm of attempts is refused for the price of a table look-up, its bodies never read.
    const Throttle signUps = Throttle::PerAddress(signUpByAddress_, 400, kTooManyAttempts);
    const Throttle signIns = Throttle::PerAddress(signInByAddress_, 400, kTooManyAttempts);
    struct Entry {
        const char* host;
        const char* path;
        bool allowForm; // the token endpoint takes form bodies as well
        const Throttle& throttle;
        RouteWork work;
    };
    const Throttle unthrottled = Throttle::None();
    const Entry entries[] = {
        {identity, "/v1/accounts:signUp", false, signUps, SignUpRoute},
        {identity, "/v1/accounts:signInWithPassword", false, signIns, SignInWithPasswordRoute},
        {identity, "/v1/accounts:lookup", false, unthrottled, LookupRoute},
        {identity, "/v1/accounts:delete", false, unthrottled, DeleteRoute},
        {identity, "/v1/accounts:update", false, unthrottled, UpdateRoute},
        {identity, "/v1/accounts:signInWithIdp", false, unthrottled, SignInWithIdpRoute},
        {"securetoken.googleapis.com", "/v1/token", true, unthrottled, TokenRoute},
    };
    // Each route answers on its own path and under the hosted service's host name as a prefix.
    for (const Entry& entry : entries) {
        const Handler handler = Guarded(*this, entry.allowForm, entry.work);
        for (const std::string& path : {std::string(entry.path), "/" + std::string(entry.host) + entry.path})
            router.Add("POST", path, handler, SignInRouteOptions(entry.throttle));
    }
}

} // namespace tumbra::backend
