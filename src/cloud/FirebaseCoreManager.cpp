/*
 * Checks that the default database answers, then sets up sign-in and database in that order and
 * queues the caller's success or failure callback. The check's request advances in Update, and the
 * queued callbacks run in LateUpdate, so Init's callbacks never run inside Init itself. The two
 * managers are looked up in the scene on demand.
 */
#include "cloud/FirebaseCoreManager.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "cloud/DatabaseReference.h"
#include "cloud/FirebaseManager_Auth.h"
#include "cloud/FirebaseManager_DB.h"
#include "engine/log/Log.h"
#include "engine/net/HttpRequest.h"
#include "engine/scene/SceneManager.h"
#include "util/Utils.h"

namespace Korvel {

const char* ToString(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailableUnreachable:
        return "UnavailableUnreachable";
    case DependencyStatus::UnavailableRejected:
        return "UnavailableRejected";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    }
    return "UnavailableOther";
}

// The order matters: status 0 means no HTTP answer came, so it is tested before the general
// failure check. A body of "null", an empty database, is valid JSON and counts as available, while
// an HTML page with a success status is invalid.
DependencyStatus FirebaseCoreManager::StatusOf(const CloudAnswer& answer) {
    if (answer.canceled || answer.status == 0) return DependencyStatus::UnavailableUnreachable;
    if (!answer.Ok()) return DependencyStatus::UnavailableRejected;
    auto json = nlohmann::json::parse(answer.body, nullptr, false);
    return json.is_discarded() ? DependencyStatus::UnavailableInvalid : DependencyStatus::Available;
}

FirebaseManager_DB* FirebaseCoreManager::DBManager() {
    // The search runs only while the reference is empty; the result is kept for later calls and
    // can still be null, so callers test it.
    if (!dbManager)
        dbManager = engine::Ref<FirebaseManager_DB>(
            engine::SceneManager::Instance().FindObjectOfType<FirebaseManager_DB>(true));
    return dbManager.Get();
}

FirebaseManager_Auth* FirebaseCoreManager::AuthManager() {
    if (!authManager)
        authManager = engine::Ref<FirebaseManager_Auth>(
            engine::SceneManager::Instance().FindObjectOfType<FirebaseManager_Auth>(true));
    return authManager.Get();
}

void FirebaseCoreManager::Init(const std::map<std::string, std::optional<std::string>>& dbUrlDict,
                               CallBack successCallBack, CallBack failedCallBack) {
    // Captures copies of its arguments because it usually runs frames later, after Init has
    // returned.
    auto finish = [this, dbUrlDict, successCallBack, failedCallBack](DependencyStatus status) {
        if (status != DependencyStatus::Available) {
            isUseable = false;
            engine::Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                               ToString(status));
            return AddCallBack(failedCallBack);
        }
        isUseable = true;
        FirebaseManager_Auth* auth = AuthManager();
        FirebaseManager_DB* db = DBManager();
        if (auth) {
            auth->SetOptions(app);
            auth->Init();
        }
        // The default instance and the sign-in are handed over before Init, and auth has been
        // initialized by then. Without a sign-in manager the database is given null.
        if (db) {
            db->SetDefaultInstance(app.defaultDbUrl);
            db->SetAuth(auth);
            db->Init(dbUrlDict);
        }
        AddCallBack(successCallBack);
    };
    // The managers' requests keep the same limit, even when the check fails and they stay down.
    if (FirebaseManager_DB* db = DBManager()) db->timeoutSeconds = app.requestTimeoutSeconds;
    if (FirebaseManager_Auth* auth = AuthManager()) auth->timeoutSeconds = app.requestTimeoutSeconds;
    // No request is sent in this case, but the failure callback still goes through the queue and
    // runs in a later drain.
    if (app.defaultDbUrl.empty()) return finish(DependencyStatus::UnavailableMissing);
    // The root of the default instance, children as "true" only: small, and readable by anyone.
    auto request =
        engine::HttpRequest::Get(DatabaseReference(app.defaultDbUrl).RestUrl({{"shallow", "true"}}));
    requests_.Send(std::move(request), app.requestTimeoutSeconds,
                   [finish](const CloudAnswer& answer) { finish(StatusOf(answer)); });
}

void FirebaseCoreManager::AddCallBack(CallBack callBack) {
    engine::Log::Info("callback : " +
                      (callBack ? Utils::ReadableTypeName(callBack.target_type()) : std::string()));
    // An empty callback is logged but not queued, since calling an empty std::function would
    // throw.
    if (callBack) mainThreadCallBack.push_back(std::move(callBack));
}

void FirebaseCoreManager::RunMainThreadCallBack() {
    std::vector<CallBack> taken;
    // Swapping the queue out first lets a callback add another without disturbing the loop; the
    // new one waits for the next drain.
    taken.swap(mainThreadCallBack);
    for (auto& callBack : taken)
        callBack();
}

void FirebaseCoreManager::RunManagersMainThreadCallBack() {
    // This queue is drained first, so anything a sign-in or database callback adds to it runs at
    // the next LateUpdate.
    RunMainThreadCallBack();
    if (FirebaseManager_Auth* auth = AuthManager()) auth->RunMainThreadCallBack();
    if (FirebaseManager_DB* db = DBManager()) db->RunMainThreadCallBack();
}

} // namespace Korvel
