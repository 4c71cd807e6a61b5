#pragma once
// Brings up the database and sign-in once per run, after checking that the configured back end
// answers, and drains the main-thread queues late in each frame: its own slot, then the sign-in's,
// then the database's. No service completion ever runs game code anywhere else.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cloud/CloudAppOptions.h"
#include "cloud/CloudRequests.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace Korvel {

class FirebaseManager_Auth;
class FirebaseManager_DB;

// The outcome of the start-up check, named in its log line.
enum class DependencyStatus {
    Available,
    UnavailableMissing,     // no back end is configured
    UnavailableUnreachable, // no answer: refused, unreachable or timed out
    UnavailableRejected,    // an error status
    UnavailableInvalid,     // an answer that is not the database's JSON
};
const char* ToString(DependencyStatus status);

class FirebaseCoreManager : public engine::Component {
public:
    using CallBack = std::function<void()>;

    void SetOptions(CloudAppOptions options) { app = std::move(options); }
    const CloudAppOptions& App() const { return app; }

    // Checks the back end and returns at once; the outcome runs late in a following frame.
    void Init(const std::map<std::string, std::optional<std::string>>& dbUrlDict, CallBack successCallBack,
              CallBack failedCallBack);

    FirebaseManager_DB* DBManager();
    FirebaseManager_Auth* AuthManager();
    bool IsUseable() const { return isUseable; }

    void AddCallBack(CallBack callBack);
    void RunMainThreadCallBack();
    void RunManagersMainThreadCallBack();

    void Update() override { requests_.Poll(); }
    void LateUpdate() override { RunManagersMainThreadCallBack(); }
    void OnDestroy() override { requests_.CancelAll(); }

private:
    static DependencyStatus StatusOf(const CloudAnswer& answer);

    CloudAppOptions app;
    engine::Ref<FirebaseManager_DB> dbManager;
    engine::Ref<FirebaseManager_Auth> authManager;
    bool isUseable = false;
    std::vector<CallBack> mainThreadCallBack;
    CloudRequests requests_;
};

} // namespace Korvel
