/*
 * Copies the cloud settings into one struct, each under the key that matches its field's name. The
 * timeout's fallback of 10 seconds equals the field's own initial value, so keep the two in step.
 */
#include "cloud/CloudAppOptions.h"

#include "util/DeploySettings.h"

namespace Korvel {

CloudAppOptions CloudAppOptions::FromSettings(const DeploySettings& settings) {
    CloudAppOptions o;
    o.defaultDbUrl = settings.GetString("defaultDbUrl");
    o.authUrl = settings.GetString("authUrl");
    o.tokenUrl = settings.GetString("tokenUrl");
    o.apiKey = settings.GetString("apiKey");
    o.testAccountEmail = settings.GetString("testAccountEmail");
    o.testAccountPassword = settings.GetString("testAccountPassword");
    o.requestTimeoutSeconds = settings.GetNumber("requestTimeoutSeconds", 10);
    return o;
}

} // namespace Korvel
