/*
 * Builds and checks tokens of three base64url parts: header, payload and signature. Mint signs the
 * encoded header and payload with HMAC-SHA256; Verify computes the same digest over the text it
 * received and reads claims only once the signature matches. Both sides must therefore hold the
 * same secret and project id, as the issuer and audience are compared too.
 */
#include "backend/auth/IdToken.h"

#include "backend/auth/Crypto.h"

#include <nlohmann/json.hpp>

namespace tumbra::backend {

namespace {

// Far above any token we mint; bounds the work a hostile token can cause.
constexpr std::size_t kMaxTokenLength = 8192;
// Tolerates a token minted by a peer whose clock runs slightly ahead.
constexpr std::int64_t kClockSkewSeconds = 300;

// Built once, on the first call. Verify compares the encoded text byte for byte, so changing even
// the key order here makes tokens already handed out fail.
const std::string& Header() {
    static const std::string header = crypto::Base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    return header;
}

// A number with a fraction, or digits in a string, counts as a missing claim.
std::optional<std::int64_t> IntClaim(const nlohmann::json& payload, const char* name) {
    const auto it = payload.find(name);
    if (it == payload.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
}

// Missing and not a string both read as empty; Verify relies on this to refuse a token without a
// usable "sub".
std::string StringClaim(const nlohmann::json& payload, const char* name) {
    const auto it = payload.find(name);
    return it != payload.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

// The issuer is built from the member projectId_, as the parameter has been moved from by then.
// This needs projectId_ to be declared before issuer_.
IdTokenSigner::IdTokenSigner(std::string secret, std::string projectId)
    : secret_(std::move(secret)), projectId_(std::move(projectId)),
      issuer_("https://securetoken.google.com/" + projectId_) {}

std::string IdTokenSigner::Mint(const IdTokenClaims& claims) const {
    nlohmann::json identities = nlohmann::json::object();
    // For a guest "identities" stays an empty object, and the top-level email claims are left out.
    if (!claims.email.empty()) identities["email"] = nlohmann::json::array({claims.email});
    nlohmann::json payload = {
        {"iss", issuer_},
        {"aud", projectId_},
        {"auth_time", claims.authTime},
        {"user_id", claims.uid},
        {"sub", claims.uid},
        {"iat", claims.issuedAt},
        {"iat_ms", claims.issuedAtMillis},
        {"exp", claims.expiresAt},
        {"firebase", {{"identities", identities}, {"sign_in_provider", claims.provider}}},
    };
    if (!claims.email.empty()) {
        payload["email"] = claims.email;
        payload["email_verified"] = false;
    }
    // dump() throws when a string in the payload is not valid UTF-8, so the claims must hold valid
    // text.
    const std::string signingInput = Header() + "." + crypto::Base64UrlEncode(payload.dump());
    return signingInput + "." + crypto::Base64UrlEncode(crypto::HmacSha256(secret_, signingInput));
}

std::optional<IdTokenClaims> IdTokenSigner::Verify(const std::string& token, std::int64_t nowSeconds) const {
    if (token.size() > kMaxTokenLength) return std::nullopt;
    const auto firstDot = token.find('.');
    const auto lastDot = token.rfind('.');
    // Exactly two dots are needed: "a.b" stops here because its first dot is also its last, and
    // "a.b.c.d" at the next check because its second dot is not the last.
    if (firstDot == std::string::npos || firstDot == lastDot) return std::nullopt;
    if (token.find('.', firstDot + 1) != lastDot) return std::nullopt;

    // Only our own header is accepted: this also refuses "alg":"none" and key-confusion tricks.
    if (token.compare(0, firstDot, Header()) != 0) return std::nullopt;

    std::string signature;
    if (!crypto::Base64UrlDecode(std::string_view(token).substr(lastDot + 1), signature)) return std::nullopt;
    // The digest covers the text as received, up to the last dot; nothing is decoded and encoded
    // again first.
    const std::string expected = crypto::HmacSha256(secret_, std::string_view(token).substr(0, lastDot));
    if (!crypto::ConstantTimeEquals(signature, expected)) return std::nullopt;

    std::string payloadText;
    if (!crypto::Base64UrlDecode(std::string_view(token).substr(firstDot + 1, lastDot - firstDot - 1),
                                 payloadText)) {
        return std::nullopt;
    }
    // With exceptions turned off, broken JSON comes back as a discarded value.
    const auto payload = nlohmann::json::parse(payloadText, nullptr, false);
    if (payload.is_discarded() || !payload.is_object()) return std::nullopt;
    if (StringClaim(payload, "iss") != issuer_ || StringClaim(payload, "aud") != projectId_)
        return std::nullopt;

    IdTokenClaims claims;
    claims.uid = StringClaim(payload, "sub");
    if (claims.uid.empty()) return std::nullopt;
    const auto iat = IntClaim(payload, "iat");
    const auto exp = IntClaim(payload, "exp");
    const auto authTime = IntClaim(payload, "auth_time");
    if (!iat || !exp || !authTime) return std::nullopt;
    // With `nowSeconds` at 1000, an "exp" of 1000 is already over and 1001 still holds; an "iat"
    // of 1300 is accepted and 1301 is refused.
    if (*exp <= nowSeconds || *iat > nowSeconds + kClockSkewSeconds) return std::nullopt;
    claims.issuedAt = *iat;
    claims.expiresAt = *exp;
    claims.authTime = *authTime;
    // A token without it reads as minted at the start of its second, so no revocation in that
    // second leaves it valid.
    claims.issuedAtMillis = IntClaim(payload, "iat_ms").value_or(*iat * 1000);
    // Email and provider are optional: without them the token still verifies and the fields stay
    // empty.
    claims.email = StringClaim(payload, "email");
    if (const auto firebase = payload.find("firebase"); firebase != payload.end() && firebase->is_object()) {
        claims.provider = StringClaim(*firebase, "sign_in_provider");
    }
    return claims;
}

} // namespace tumbra::backend
