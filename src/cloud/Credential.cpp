/*
 * Turns a provider's token into the form-encoded body for the sign-in service, such as
 * "id_token=abc&providerId=google.com". An empty token gives an empty credential, for which
 * IsValid is false.
 */
#include "cloud/Credential.h"

#include "engine/net/HttpUrl.h"

namespace Korvel {

namespace {
Credential Make(std::string provider, const std::string& field, const std::string& value,
                const std::string& more = {}) {
    if (value.empty()) return {};
    // Escaping keeps a "&", "=" or "+" inside a token from splitting or altering the form. The
    // extra part is appended as it is, so its caller escapes it.
    std::string body =
        field + "=" + engine::UrlEscape(value) + "&providerId=" + engine::UrlEscape(provider) + more;
    return {std::move(provider), std::move(body)};
}
} // namespace

Credential Credential::Facebook(const std::string& accessToken) {
    return Make("facebook.com", "access_token", accessToken);
}

Credential Credential::PlayGames(const std::string& serverAuthCode) {
    return Make("playgames.google.com", "serverAuthCode", serverAuthCode);
}

Credential Credential::Google(const std::string& idToken) {
    return Make("google.com", "id_token", idToken);
}

Credential Credential::Apple(const std::string& idToken, const std::string& rawNonce) {
    return Make("apple.com", "id_token", idToken,
                rawNonce.empty() ? "" : "&nonce=" + engine::UrlEscape(rawNonce));
}

} // namespace Korvel
