#pragma once
// A provider's proof of identity as the sign-in service takes it: the provider and the form-encoded
// fields it sends for that provider.
#include <string>

namespace Korvel {

struct Credential {
    std::string providerId;
    std::string postBody;

    bool IsValid() const { return !providerId.empty() && !postBody.empty(); }

    static Credential Facebook(const std::string& accessToken);
    static Credential PlayGames(const std::string& serverAuthCode);
    static Credential Google(const std::string& idToken);
    static Credential Apple(const std::string& idToken, const std::string& rawNonce);
};

} // namespace Korvel
