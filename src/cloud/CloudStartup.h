#pragma once
// Brings the cloud up until the login scene does: the persistent cloud object with its managers,
// then the server time, the core, a guest sign-in (tried again until it succeeds), the user's record
// loaded or created, and the ranking loaded.
#include <functional>

#include "engine/scene/Component.h"
#include "util/DeploySettings.h"

namespace engine {
template <class T> class Task;
class GameObject;
} // namespace engine

namespace Korvel {

class CloudStartup : public engine::Component {
public:
    // Between two tries of the guest sign-in.
    double signInRetrySeconds = 2;
    // The core has started (analytics may send from now on).
    std::function<void()> onCloudStarted;
    // Signed in, with the record and the ranking loaded.
    std::function<void()> onReady;

    void Begin();
    bool IsReady() const { return isReady_; }

private:
    void SignIn();
    engine::Task<void> RetrySignIn();
    void LoadUser();
    bool isReady_ = false;
};

// The persistent object "Cloud" with every cloud manager, set up from the settings.
engine::GameObject& MakeCloudObject(const DeploySettings& settings);

// Makes the persistent object "Cloud" with every cloud manager and the start-up above, and begins.
CloudStartup& StartCloud(const DeploySettings& settings, std::function<void()> onCloudStarted = {},
                         std::function<void()> onReady = {});

} // namespace Korvel
