#pragma once

#include "backend/auth/AccountStore.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

struct sqlite3;
namespace httplib {
class Server;
}

namespace tumbra::backend {

class IdTokenSigner;

// Who a request speaks for, as the database rules see it.
struct AuthClaims {
    std::string uid;
    std::string provider;
    bool isOperator = false;
};

struct AuthSettings {
    // The public key clients pass as `key`; every sign-in request must carry it.
    std::string apiKey;
    int idTokenLifetimeSeconds = 3600;
    // Grants operator access to whoever presents it; empty: no remote operator.
    std::string operatorToken;
    // Audience and issuer suffix of the ID tokens, as a hosted project id would be.
    std::string projectId = "tumbra";
};

using AuthClock = std::function<std::chrono::system_clock::time_point()>;

// A refusal in the sign-in protocol's vocabulary ("EMAIL_EXISTS", "INVALID_REFRESH_TOKEN : ...").
struct AuthError {
    int status = 400;
    std::string message;
};

// The tokens a successful sign-up, sign-in or refresh hands to the client.
struct SignInResult {
    std::string idToken;
    std::string refreshToken;
    std::string uid;
    std::string email;
    int expiresInSeconds = 0;
};

template <typename T> using AuthOutcome = std::variant<T, AuthError>;

// The sign-in service: guest and e-mail/password accounts, ID tokens and refresh tokens. All
// members are safe to call from the HTTP server's worker threads.
class AuthService {
public:
    // db: a connection to keep the accounts in, owned by the caller; nullptr opens
    // <dataDir>/auth.sqlite. The token secret lives in <dataDir>/token-secret. Throws
    // std::runtime_error with a readable message when the settings or the data folder are unusable.
    AuthService(sqlite3* db, const std::filesystem::path& dataDir, AuthSettings settings,
                AuthClock clock = {});
    ~AuthService();
    AuthService(const AuthService&) = delete;
    AuthService& operator=(const AuthService&) = delete;

    // The identity-toolkit and secure-token routes, bare (/v1/...) and under the hosted prefixes.
    void RegisterRoutes(httplib::Server& server);

    // nullopt for a missing, forged or expired token; the operator's claims for the operator token.
    std::optional<AuthClaims> VerifyIdToken(const std::string& token) const;

    SignInResult SignInAnonymously();
    AuthOutcome<SignInResult> SignUpWithPassword(const std::string& email, const std::string& password);
    AuthOutcome<SignInResult> SignInWithPassword(const std::string& email, const std::string& password);
    AuthOutcome<SignInResult> Refresh(const std::string& refreshToken);
    AuthOutcome<Account> Lookup(const std::string& idToken);

    const AuthSettings& Settings() const { return settings_; }

private:
    std::int64_t NowSeconds() const;
    std::int64_t NowMillis() const;
    SignInResult Issue(const Account& account, std::int64_t authTimeSeconds, std::string refreshToken);
    SignInResult StartSession(const Account& account);

    AuthSettings settings_;
    std::string operatorTokenHash_;
    AuthClock clock_;
    std::unique_ptr<IdTokenSigner> signer_;
    std::unique_ptr<AccountStore> accounts_;
};

} // namespace tumbra::backend
