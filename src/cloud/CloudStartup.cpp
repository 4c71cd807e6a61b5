#include "cloud/CloudStartup.h"

#include <nlohmann/json.hpp>

#include "cloud/FirebaseCoreManager.h"
#include "cloud/FirebaseManager_Auth.h"
#include "cloud/FirebaseManager_DB.h"
#include "cloud/GlobalDataManager.h"
#include "cloud/GlobalFirebaseManager.h"
#include "cloud/GlobalTimeManager.h"
#include "cloud/RankingManager.h"
#include "core/GlobalManagerTable.h"
#include "engine/scene/GameObject.h"
#include "engine/task/Task.h"
#include "util/Utils.h"

namespace Korvel {

void CloudStartup::Begin() {
    GlobalTimeManager* time = GlobalManagerTable::TimeManager();
    GlobalFirebaseManager* cloud = GlobalManagerTable::FirebaseManager();
    if (!time || !cloud) return;
    time->GetServerTime([this, cloud] {
        cloud->Init(
            [this] {
                if (onCloudStarted) onCloudStarted();
                SignIn();
            },
            nullptr);
    });
}

void CloudStartup::SignIn() {
    GlobalFirebaseManager* cloud = GlobalManagerTable::FirebaseManager();
    FirebaseManager_Auth* auth = cloud ? cloud->Auth() : nullptr;
    if (!auth) return;
    auth->SignInGuestAsync([this] { LoadUser(); },
                           [this] { StartRoutine([this] { return RetrySignIn(); }); });
}

engine::Task<void> CloudStartup::RetrySignIn() {
    co_await engine::WaitRealSeconds(signInRetrySeconds);
    SignIn();
}

void CloudStartup::LoadUser() {
    GlobalFirebaseManager* cloud = GlobalManagerTable::FirebaseManager();
    GlobalDataManager* data = GlobalManagerTable::DataManager();
    auto uid = cloud && cloud->Auth() ? cloud->Auth()->GetCurrentUserId() : std::nullopt;
    if (!uid || !data) return;
    auto ready = [this] {
        auto finish = [this] {
            isReady_ = true;
            if (onReady) onReady();
        };
        if (RankingManager* ranking = GlobalManagerTable::RankingManager())
            ranking->LoadDataBase(finish);
        else
            finish();
    };
    cloud->CheckExistUser(
        *uid,
        [data, uid = *uid, ready](const DataSnapshot& snapshot) {
            if (snapshot.Exists) {
                data->GetUserData().LoadUser(nlohmann::json::parse(snapshot.RawJson, nullptr, false));
                ready();
            } else {
                data->GetUserData().NewUser(uid, ready);
            }
        },
        nullptr, nullptr);
}

engine::GameObject& MakeCloudObject(const DeploySettings& settings) {
    auto& go = engine::GameObject::Create("Cloud");
    engine::DontDestroyOnLoad(go);
    go.AddComponent<FirebaseManager_DB>();
    go.AddComponent<FirebaseManager_Auth>();
    go.AddComponent<FirebaseCoreManager>();
    auto& cloud = go.AddComponent<GlobalFirebaseManager>();
    cloud.settings = settings;
    cloud.isTestUserDb = settings.GetBool("useTestUserDb", true);
    auto& time = go.AddComponent<GlobalTimeManager>();
    time.timeUrl = settings.GetString("timeUrl");
    time.timeoutSeconds = settings.GetNumber("requestTimeoutSeconds", 10);
    go.AddComponent<GlobalDataManager>();
    go.AddComponent<RankingManager>();
    return go;
}

CloudStartup& StartCloud(const DeploySettings& settings, std::function<void()> onCloudStarted,
                         std::function<void()> onReady) {
    auto& startup = MakeCloudObject(settings).AddComponent<CloudStartup>();
    startup.onCloudStarted = std::move(onCloudStarted);
    startup.onReady = std::move(onReady);
    startup.Begin();
    return startup;
}

} // namespace Korvel
