/*
 * Builds the persistent object that carries the cloud managers and hands each its part of the
 * deployment settings. Values are assigned after AddComponent returns, so a manager cannot read
 * them while it is being added.
 */
#include "cloud/CloudStartup.h"

#include "cloud/FirebaseCoreManager.h"
#include "cloud/FirebaseManager_Auth.h"
#include "cloud/FirebaseManager_DB.h"
#include "cloud/GlobalDataManager.h"
#include "cloud/GlobalFirebaseManager.h"
#include "cloud/GlobalTimeManager.h"
#include "cloud/RankingManager.h"
#include "engine/scene/GameObject.h"

namespace Korvel {

engine::GameObject& MakeCloudObject(const DeploySettings& settings) {
    auto& go = engine::GameObject::Create("Cloud");
    engine::DontDestroyOnLoad(go);
    go.AddComponent<FirebaseManager_DB>();
    go.AddComponent<FirebaseManager_Auth>();
    go.AddComponent<FirebaseCoreManager>();
    auto& cloud = go.AddComponent<GlobalFirebaseManager>();
    cloud.settings = settings;
    // When the setting is absent the test user database is chosen; a live deployment has to set it
    // to false.
    cloud.isTestUserDb = settings.GetBool("useTestUserDb", true);
    auto& time = go.AddComponent<GlobalTimeManager>();
    time.timeUrl = settings.GetString("timeUrl");
    time.timeoutSeconds = settings.GetNumber("requestTimeoutSeconds", 10);
    go.AddComponent<GlobalDataManager>();
    go.AddComponent<RankingManager>();
    return go;
}

} // namespace Korvel
