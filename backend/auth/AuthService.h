#pragma once

#include "backend/auth/AccountStore.h"
#include "backend/auth/IdToken.h"
#include "backend/auth/VerifiedTokens.h"
#include "backend/limits/RateLimiter.h"
#include "common/Result.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>

struct sqlite3;
#include "backend/http/Router.h"

namespace tumbra::backend {

// Who a request speaks for, as the database rules see it.
struct AuthClaims {
    std::string uid;
    std::string provider;
    bool isOperator = false;
};

// ID tokens live at least a minute, so a client's refresh can arrive in time, and at most a day.
inline constexpr int kMinIdTokenLifetimeSeconds = 60;
inline constexpr int kMaxIdTokenLifetimeSeconds = 86400;

struct AuthSettings {
    // The public key clients pass as `key`; every sign-in request must carry it.
    std::string apiKey;
    int idTokenLifetimeSeconds = 3600;
    // Grants operator access to whoever presents it; empty: no remote operator.
    std::string operatorToken;
    // Audience and issuer suffix of the ID tokens, as a hosted project id would be.
    std::string projectId = "tumbra";
    // The sign-in and sign-up limits; the database's write limits are not the service's.
    RateLimitSettings limits;
};

using AuthClock = std::function<std::chrono::system_clock::time_point()>;

// The tokens a successful sign-up, sign-in or refresh hands to the client.
struct SignInResult {
    std::string idToken;
    std::string refreshToken;
    std::string uid;
    std::string email;
    int expiresInSeconds = 0;
};

// Whose account a delete or a revocation is for: the holder of `idToken`, or, for the operator
// (its token as `bearer`), the account `localId`, as the hosted service's administrators name one.
struct AccountRequest {
    std::string idToken;
    std::string localId;
    std::string bearer;
};

// The refusal of a request beyond a sign-in or sign-up limit, in the protocol's words.
inline constexpr const char* kTooManyAttempts =
    "TOO_MANY_ATTEMPTS_TRY_LATER : Too many attempts from this address or to this account; try again later";

// The sign-in service: guest and e-mail/password accounts, ID tokens and refresh tokens. All
// members are safe to call from the HTTP server's worker threads.
//
// A refused request fails with the HTTP status as code and a message in the sign-in protocol's
// vocabulary ("EMAIL_EXISTS", "INVALID_REFRESH_TOKEN"); a failure of the service itself (its
// store, the random source) with code 500 and the cause, which is for the log, not the client.
class AuthService {
public:
    // db: a connection to keep the accounts in, owned by the caller; nullptr opens
    // <dataDir>/auth.sqlite. The token secret lives in <dataDir>/token-secret. Fails with a
    // readable message when the settings or the data folder are unusable.
    // `limitClock` paces the rate limits (the steady clock when empty).
    static common::Result<std::unique_ptr<AuthService>> Open(sqlite3* db,
                                                             const std::filesystem::path& dataDir,
                                                             AuthSettings settings, AuthClock clock = {},
                                                             LimitClock limitClock = {});
    // The parts Open makes; `settings` already checked.
    AuthService(AuthSettings settings, AuthClock clock, const std::string& tokenSecret, lite::Database db,
                LimitClock limitClock = {});
    ~AuthService();
    AuthService(const AuthService&) = delete;
    AuthService& operator=(const AuthService&) = delete;

    // The identity-toolkit and secure-token routes, bare (/v1/...) and under the hosted prefixes.
    // Sign-ups and password sign-ins are held to their address's limit on the request's header.
    void RegisterRoutes(Router& router);

    // nullopt for a missing, forged, expired or revoked token (its account signed out or deleted
    // since it was minted); the operator's claims for the operator token.
    std::optional<AuthClaims> VerifyIdToken(const std::string& token) const;

    common::Result<SignInResult> SignInAnonymously();
    common::Result<SignInResult> SignUpWithPassword(const std::string& email, const std::string& password);
    // Held to the account's own sign-in limit and to the bound on password checks at once.
    common::Result<SignInResult> SignInWithPassword(const std::string& email, const std::string& password);
    common::Result<SignInResult> Refresh(const std::string& refreshToken);
    common::Result<Account> Lookup(const std::string& idToken);
    // Removes the account; its ID tokens are refused from then on and its refresh tokens are gone.
    common::Status DeleteAccount(const AccountRequest& request);
    // Heard, with the account's id, once an account is deleted: the data that was the account's
    // goes with it. Set before the routes are served.
    void OnAccountDeleted(std::function<void(const std::string& uid)> heard) {
        onDeleted_ = std::move(heard);
    }
    // Signs the account out everywhere: its refresh tokens end and every ID token minted so far is
    // refused, even before it expires.
    common::Status RevokeSessions(const AccountRequest& request);

    const AuthSettings& Settings() const { return settings_; }

private:
    // Every sign-in route's checks: the API key, `throttle`, and a small body.
    Authentication ApiKeyCheck() const;
    RouteOptions SignInRouteOptions(Throttle throttle) const;

    std::function<void(const std::string& uid)> onDeleted_;
    std::int64_t NowSeconds() const;
    std::int64_t NowMillis() const;
    SignInResult Issue(const Account& account, std::int64_t authTimeSeconds, std::string refreshToken);
    SignInResult StartSession(const Account& account);
    common::Result<SignInResult> SignUp(const std::string& email, const std::string& password);
    common::Result<SignInResult> SignIn(const std::string& email, const std::string& password);
    common::Result<SignInResult> RefreshSession(const std::string& refreshToken);
    common::Result<Account> LookupAccount(const std::string& idToken);
    std::optional<IdTokenClaims> Claims(const std::string& idToken) const;
    bool Revoked(const IdTokenClaims& claims) const;
    // When the account's tokens were last revoked, as long as that is remembered.
    std::optional<std::int64_t> RevokedAt(const std::string& uid) const;
    bool IsOperatorToken(const std::string& token) const;
    common::Result<std::string> TargetOf(const AccountRequest& request) const;
    void RememberRevocation(const std::string& uid, std::int64_t atMillis);

    AuthSettings settings_;
    std::string operatorTokenHash_;
    AuthClock clock_;
    std::unique_ptr<IdTokenSigner> signer_;
    mutable VerifiedTokens verified_;
    std::unique_ptr<AccountStore> accounts_;
    RateLimiter signInByAddress_;
    RateLimiter signInByAccount_;
    RateLimiter signUpByAddress_;
    ConcurrencyGate passwordChecks_;
    // Revocations by user id, kept in memory because every database request checks its token.
    mutable std::shared_mutex revokedMutex_;
    std::unordered_map<std::string, std::int64_t> revokedAtMillis_;
};

} // namespace tumbra::backend
