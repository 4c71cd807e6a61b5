#pragma once
// The persistent object "Cloud" with every cloud manager, set up from the settings. The login
// brings it up: the server time, the core, the sign-in, the user's record and the ranking.
#include "util/DeploySettings.h"

namespace engine {
class GameObject;
}

namespace Korvel {

engine::GameObject& MakeCloudObject(const DeploySettings& settings);

} // namespace Korvel
