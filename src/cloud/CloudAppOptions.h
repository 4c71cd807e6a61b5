#pragma once
// The back end the cloud core starts with: the default database instance, the sign-in endpoints and
// their public key, and how long any request may take. Filled from the deployment settings.
#include <string>

namespace Korvel {

class DeploySettings;

struct CloudAppOptions {
    std::string defaultDbUrl;
    std::string authUrl;  // accounts:signUp and the other sign-ins under it
    std::string tokenUrl; // the token refresh under it
    std::string apiKey;   // public: it names the project, it grants nothing
    std::string testAccountEmail;
    std::string testAccountPassword; // a setting, never built in
    double requestTimeoutSeconds = 10;

    static CloudAppOptions FromSettings(const DeploySettings& settings);
};

} // namespace Korvel
