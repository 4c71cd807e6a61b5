#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tumbra::backend {

// What an ID token says about its holder.
struct IdTokenClaims {
    std::string uid;
    std::string provider;      // "anonymous" or "password"
    std::string email;         // empty for guests
    std::int64_t authTime = 0; // Unix seconds of the sign-in the token descends from
    std::int64_t issuedAt = 0;
    // The mint time to the millisecond, so a revocation voids exactly the tokens minted before it.
    std::int64_t issuedAtMillis = 0;
    std::int64_t expiresAt = 0;
};

// Mints and checks HS256 JWTs shaped like the hosted service's ID tokens, so clients that read
// their claims (sub, user_id, firebase.sign_in_provider) work unchanged. Immutable after
// construction, hence safe to share between request threads.
class IdTokenSigner {
public:
    IdTokenSigner(std::string secret, std::string projectId);

    std::string Mint(const IdTokenClaims& claims) const;
    // nullopt unless the signature, issuer, audience and lifetime all hold at `nowSeconds`.
    std::optional<IdTokenClaims> Verify(const std::string& token, std::int64_t nowSeconds) const;

private:
    std::string secret_;
    std::string projectId_;
    std::string issuer_;
};

} // namespace tumbra::backend
