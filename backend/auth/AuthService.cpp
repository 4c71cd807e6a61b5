#include "backend/auth/AuthService.h"

#include "backend/auth/Crypto.h"
#include "backend/auth/Email.h"
#include "backend/auth/IdToken.h"
#include "backend/auth/TokenSecret.h"
#include "backend/store/StoreFiles.h"

#include <algorithm>
#include <mutex>
#include <sqlite3.h>

namespace tumbra::backend {

namespace {

// OWASP's 2021 floor for PBKDF2-HMAC-SHA256; kept per account so it can be raised later.
constexpr int kPasswordIterations = 310000;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kPasswordHashSize = 32;
// Both password limits count bytes, not characters, because they are compared with
// std::string::size().
constexpr std::size_t kMinPasswordLength = 6;
// PBKDF2 hashes a long password once per iteration block; the cap keeps the work bounded.
constexpr std::size_t kMaxPasswordLength = 1024;
// 28 draws from 62 symbols carry about 166 random bits, so a clash between two ids is treated as a
// fault rather than retried.
constexpr std::size_t kUidLength = 28;
// 32 bytes become 43 base64url characters in the client's hands.
constexpr std::size_t kRefreshTokenBytes = 32;
// Past this age every token a revocation voided has expired, whatever the lifetime setting.
constexpr std::int64_t kRevocationMemoryMillis = (kMaxIdTokenLifetimeSeconds + 3600) * 1000LL;

// Code 400 marks a refusal the client may read; faults of the service itself carry 500 instead.
common::Error Refusal(std::string message) {
    return common::Fail(std::move(message), 400);
}

// The account store and the crypto library report their own faults by throwing; the service's
// callers get them as a 500 with the cause, or a 503 when the disk is full or failing: a state
// that passes, in which the client should try again later.
template <typename Work> auto Guarded(Work work) -> decltype(work()) {
    try {
        return work();
    } catch (const lite::Error& error) {
        const int primary = error.Code() & 0xff;
        return common::Fail(error.what(), primary == SQLITE_FULL || primary == SQLITE_IOERR ? 503 : 500);
    } catch (const std::exception& error) {
        return common::Fail(error.what(), 500);
    }
}

} // namespace

common::Result<std::unique_ptr<AuthService>> AuthService::Open(sqlite3* db,
                                                               const std::filesystem::path& dataDir,
                                                               AuthSettings settings, AuthClock clock,
                                                               LimitClock limitClock) {
    if (settings.apiKey.empty()) return common::Fail("auth: the apiKey setting must not be empty");
    if (settings.idTokenLifetimeSeconds < kMinIdTokenLifetimeSeconds ||
        settings.idTokenLifetimeSeconds > kMaxIdTokenLifetimeSeconds)
        return common::Fail("auth: idTokenLifetimeSeconds must lie between 60 and 86400");
    if (settings.projectId.empty()) return common::Fail("auth: the projectId setting must not be empty");
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec)
        return common::Fail("auth: cannot create the data folder " + dataDir.string() + ": " + ec.message());
    common::Result<std::string> secret = LoadOrCreateTokenSecret(dataDir / "token-secret");
    if (!secret) return common::Fail("auth: " + secret.Error().message);
    try {
        lite::Database accounts =
            db ? lite::Database::Borrow(db) : lite::Database::Open(AccountStoreFile(dataDir));
        return std::make_unique<AuthService>(std::move(settings), std::move(clock), *secret,
                                             std::move(accounts), std::move(limitClock));
    } catch (const std::exception& error) {
        return common::Fail(std::string("auth: ") + error.what());
    }
}

AuthService::AuthService(AuthSettings settings, AuthClock clock, const std::string& tokenSecret,
                         lite::Database db, LimitClock limitClock)
    : settings_(std::move(settings)), clock_(std::move(clock)),
      signInByAddress_(settings_.limits.signInPerAddress, limitClock),
      signInByAccount_(settings_.limits.signInPerAccount, limitClock),
      signUpByAddress_(settings_.limits.signUpPerAddress, limitClock),
      passwordChecks_(settings_.limits.passwordChecks, settings_.limits.passwordChecksFirst) {
    if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
    // Hashing the operator token gives a fixed-length value to compare in constant time.
    if (!settings_.operatorToken.empty()) operatorTokenHash_ = crypto::Sha256(settings_.operatorToken);
    signer_ = std::make_unique<IdTokenSigner>(tokenSecret, settings_.projectId);
    accounts_ = std::make_unique<AccountStore>(std::move(db));
    revokedAtMillis_ = accounts_->Revocations(NowMillis() - kRevocationMemoryMillis);
}

AuthService::~AuthService() = default;

std::int64_t AuthService::NowSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(clock_().time_since_epoch()).count();
}

std::int64_t AuthService::NowMillis() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock_().time_since_epoch()).count();
}

std::optional<AuthClaims> AuthService::VerifyIdToken(const std::string& token) const {
    if (token.empty()) return std::nullopt;
    // Players' ID tokens first: a kept one costs a lookup, where the operator's check takes a digest.
    // The operator token is no signed token, so the order changes no answer.
    if (auto claims = Claims(token)) return AuthClaims{claims->uid, claims->provider, false};
    if (IsOperatorToken(token)) return AuthClaims{"operator", "operator", true};
    return std::nullopt;
}

bool AuthService::IsOperatorToken(const std::string& token) const {
    // With no operator token configured the stored hash is empty and the answer is false before a
    // digest is computed, so an empty setting matches nobody.
    return !operatorTokenHash_.empty() &&
           crypto::ConstantTimeEquals(crypto::Sha256(token), operatorTokenHash_);
}

// Looks for the token among those already verified, and checks its signature only when it is not
// there. One reading of the clock serves both steps, so they judge expiry at the same second.
std::optional<IdTokenClaims> AuthService::Claims(const std::string& idToken) const {
    const std::int64_t now = NowSeconds();
    std::optional<IdTokenClaims> claims = verified_.Find(idToken, now);
    if (!claims) {
        claims = signer_->Verify(idToken, now);
        if (!claims) return std::nullopt;
        // Reached only after a successful verification, so a forged token never enters the kept
        // set.
        verified_.Keep(idToken, *claims);
    }
    // Stays outside the branch above: a kept token must also be refused once its account is
    // revoked.
    if (Revoked(*claims)) return std::nullopt;
    return claims;
}

// Returns a copy of the time, so nothing refers into the map after the lock is released. Readers
// share the lock and wait only for RememberRevocation.
std::optional<std::int64_t> AuthService::RevokedAt(const std::string& uid) const {
    std::shared_lock lock(revokedMutex_);
    auto revoked = revokedAtMillis_.find(uid);
    if (revoked == revokedAtMillis_.end()) return std::nullopt;
    return revoked->second;
}

bool AuthService::Revoked(const IdTokenClaims& claims) const {
    const std::optional<std::int64_t> revoked = RevokedAt(claims.uid);
    // A token minted in the very millisecond of the revocation counts as revoked: with a
    // revocation at 5000, one issued at 5000 is refused and one issued at 5001 passes.
    return revoked && claims.issuedAtMillis <= *revoked;
}

// Prunes while it writes, so the map holds just the accounts revoked within the memory window and
// needs no separate clean-up. Takes the lock exclusively because both steps change the map.
void AuthService::RememberRevocation(const std::string& uid, std::int64_t atMillis) {
    std::unique_lock lock(revokedMutex_);
    const std::int64_t forgetBefore = atMillis - kRevocationMemoryMillis;
    // An entry dropped here is over 25 hours old or just that, while an ID token lives at most 24,
    // so no token it voided can still be valid.
    std::erase_if(revokedAtMillis_, [&](const auto& entry) { return entry.second <= forgetBefore; });
    revokedAtMillis_[uid] = atMillis;
}

// Decides whose account a request may act on. A bearer takes precedence: once one is given,
// idToken is not looked at, and a wrong bearer is refused rather than falling back to it.
common::Result<std::string> AuthService::TargetOf(const AccountRequest& request) const {
    if (!request.bearer.empty()) {
        if (!IsOperatorToken(request.bearer)) return Refusal("INVALID_ID_TOKEN");
        if (request.localId.empty()) return Refusal("MISSING_LOCAL_ID");
        return request.localId;
    }
    if (request.idToken.empty()) return Refusal("MISSING_ID_TOKEN");
    // A user speaks only for their own account.
    const auto claims = Claims(request.idToken);
    if (!claims) return Refusal("INVALID_ID_TOKEN");
    // A user may repeat their own id but not name another; a mismatch gets the same answer as a
    // bad token.
    if (!request.localId.empty() && request.localId != claims->uid) return Refusal("INVALID_ID_TOKEN");
    return claims->uid;
}

common::Status AuthService::DeleteAccount(const AccountRequest& request) {
    return Guarded([&]() -> common::Status {
        common::Result<std::string> uid = TargetOf(request);
        if (!uid) return uid.Error();
        const std::int64_t now = NowMillis();
        if (!accounts_->Delete(*uid, now)) return Refusal("USER_NOT_FOUND");
        RememberRevocation(*uid, now);
        if (onDeleted_) onDeleted_(*uid);
        return {};
    });
}

common::Status AuthService::RevokeSessions(const AccountRequest& request) {
    return Guarded([&]() -> common::Status {
        common::Result<std::string> uid = TargetOf(request);
        if (!uid) return uid.Error();
        // An unknown account is reported before anything is written, so no revocation is recorded
        // for it.
        if (!accounts_->FindByUid(*uid)) return Refusal("USER_NOT_FOUND");
        const std::int64_t now = NowMillis();
        accounts_->Revoke(*uid, now);
        RememberRevocation(*uid, now);
        return {};
    });
}

// Mints an ID token around a refresh token the caller supplies, new or reused. The sign-in time is
// a parameter because a refresh must carry the original one forward, not the current time.
SignInResult AuthService::Issue(const Account& account, std::int64_t authTimeSeconds,
                                std::string refreshToken) {
    const std::int64_t nowMillis = NowMillis();
    // Derived from the same reading, so the two issue times cannot disagree: 1700000000999 ms
    // gives 1700000000 s, and a 3600-second lifetime then expires at 1700003600.
    const std::int64_t now = nowMillis / 1000;
    IdTokenClaims claims;
    claims.uid = account.uid;
    claims.provider = account.provider;
    claims.email = account.email;
    claims.authTime = authTimeSeconds;
    claims.issuedAt = now;
    claims.issuedAtMillis = nowMillis;
    claims.expiresAt = now + settings_.idTokenLifetimeSeconds;
    return SignInResult{signer_->Mint(claims), std::move(refreshToken), account.uid, account.email,
                        settings_.idTokenLifetimeSeconds};
}

SignInResult AuthService::StartSession(const Account& account) {
    std::string refreshToken = crypto::Base64UrlEncode(crypto::RandomBytes(kRefreshTokenBytes));
    const std::int64_t authTime = NowSeconds();
    // The store receives only the digest of the refresh token; the token itself goes to the
    // client, and RefreshSession hashes it again to find the session.
    accounts_->AddSession(crypto::Sha256(refreshToken), account.uid, authTime);
    return Issue(account, authTime, std::move(refreshToken));
}

common::Result<SignInResult> AuthService::SignInAnonymously() {
    return Guarded([&]() -> common::Result<SignInResult> {
        Account account;
        account.uid = crypto::RandomAlphanumeric(kUidLength);
        account.provider = "anonymous";
        account.createdAtMillis = account.lastLoginAtMillis = NowMillis();
        if (!accounts_->Insert(account)) return common::Fail("auth: a new user id collided", 500);
        return StartSession(account);
    });
}

common::Result<SignInResult> AuthService::SignUpWithPassword(const std::string& email,
                                                             const std::string& password) {
    return Guarded([&] { return SignUp(email, password); });
}

common::Result<SignInResult> AuthService::SignInWithPassword(const std::string& email,
                                                             const std::string& password) {
    return Guarded([&] { return SignIn(email, password); });
}

common::Result<SignInResult> AuthService::Refresh(const std::string& refreshToken) {
    return Guarded([&] { return RefreshSession(refreshToken); });
}

common::Result<Account> AuthService::Lookup(const std::string& idToken) {
    return Guarded([&] { return LookupAccount(idToken); });
}

common::Result<SignInResult> AuthService::SignUp(const std::string& rawEmail, const std::string& password) {
    const std::optional<std::string> normalized = NormalizeEmail(rawEmail);
    if (!normalized) return Refusal("INVALID_EMAIL");
    const std::string& email = *normalized;
    if (password.size() < kMinPasswordLength) {
        return Refusal("WEAK_PASSWORD : Password should be at least 6 characters");
    }
    if (password.size() > kMaxPasswordLength) {
        return Refusal("WEAK_PASSWORD : Password should be at most 1024 characters");
    }
    Account account;
    account.uid = crypto::RandomAlphanumeric(kUidLength);
    account.provider = "password";
    account.email = email;
    account.passwordSalt = crypto::RandomBytes(kSaltSize);
    account.passwordIterations = kPasswordIterations;
    // Taken after the cheap checks, so malformed requests do not compete for a place, and kept in
    // scope until the function returns, past the costly derivation.
    const ConcurrencyGate::Pass pass = passwordChecks_.Enter();
    if (!pass) return Refusal(kTooManyAttempts);
    account.passwordHash =
        crypto::Pbkdf2Sha256(password, account.passwordSalt, kPasswordIterations, kPasswordHashSize);
    account.createdAtMillis = account.lastLoginAtMillis = NowMillis();
    // No lookup comes first: the insert itself decides whether the address is free, leaving no gap
    // between check and write.
    if (!accounts_->Insert(account)) return Refusal("EMAIL_EXISTS");
    return StartSession(account);
}

common::Result<SignInResult> AuthService::SignIn(const std::string& rawEmail, const std::string& password) {
    const std::optional<std::string> normalized = NormalizeEmail(rawEmail);
    if (!normalized) return Refusal("INVALID_EMAIL");
    const std::string& email = *normalized;
    if (password.empty()) return Refusal("MISSING_PASSWORD");
    if (!signInByAccount_.Allow(email)) return Refusal(kTooManyAttempts);
    // An unknown address and a wrong password answer alike and take alike long, so the answer
    // does not tell which addresses have accounts.
    const auto account = password.size() <= kMaxPasswordLength ? accounts_->FindByEmail(email) : std::nullopt;
    // A password account goes first under a storm: guesses at accounts that do not exist, from
    // however many addresses, cannot take its kept slot, and guesses at it are held to the
    // account's own limit just above.
    const ConcurrencyGate::Pass pass = passwordChecks_.Enter(account && account->provider == "password");
    if (!pass) return Refusal(kTooManyAttempts);
    static const std::string decoySalt = crypto::RandomBytes(kSaltSize);
    const std::string& salt = account ? account->passwordSalt : decoySalt;
    const int iterations = account ? account->passwordIterations : kPasswordIterations;
    const std::string hash =
        crypto::Pbkdf2Sha256(password.substr(0, kMaxPasswordLength), salt, iterations, kPasswordHashSize);
    if (!account || account->provider != "password" ||
        !crypto::ConstantTimeEquals(hash, account->passwordHash)) {
        return Refusal("INVALID_LOGIN_CREDENTIALS");
    }
    accounts_->RecordLogin(account->uid, NowMillis());
    return StartSession(*account);
}

// Swaps a refresh token for a new ID token within the same session. For the revocation check
// below, a session begun at second 100 is taken to end that second at 101000 ms: a revocation at
// 101000 refuses it, one at 100500 does not.
common::Result<SignInResult> AuthService::RefreshSession(const std::string& refreshToken) {
    if (refreshToken.empty()) return Refusal("MISSING_REFRESH_TOKEN");
    const auto session = accounts_->FindSession(crypto::Sha256(refreshToken));
    if (!session) return Refusal("INVALID_REFRESH_TOKEN");
    const auto account = accounts_->FindByUid(session->uid);
    if (!account) return Refusal("USER_NOT_FOUND");
    // A refresh that found its session just before a revocation ended it must not mint a token the
    // revocation misses. The session's time is in seconds: one begun wholly before the revocation
    // is refused, one begun in its second is given the benefit of the doubt.
    if (const std::optional<std::int64_t> revoked = RevokedAt(session->uid);
        revoked && (session->authTimeSeconds + 1) * 1000 <= *revoked)
        return Refusal("INVALID_REFRESH_TOKEN");
    // The refresh token stays valid, as with the hosted service: a client that lost this answer
    // can still refresh, and a guest never loses its account to a dropped connection.
    return Issue(*account, session->authTimeSeconds, refreshToken);
}

common::Result<Account> AuthService::LookupAccount(const std::string& idToken) {
    if (idToken.empty()) return Refusal("MISSING_ID_TOKEN");
    const auto claims = Claims(idToken);
    if (!claims) return Refusal("INVALID_ID_TOKEN");
    // Read from the store, because the claims show the account only as it was when the token was
    // minted, and it may be gone since.
    auto account = accounts_->FindByUid(claims->uid);
    if (!account) return Refusal("USER_NOT_FOUND");
    return std::move(*account);
}

} // namespace tumbra::backend
