/*
 * Stands between the game and the cloud core, which is looked up in the scene when needed and then
 * kept. Changes pile up in two separate batches, one for the user record and one for the auth
 * data, until a save call takes a whole batch and hands it to the database. The user's shard has
 * to be chosen, for example through CheckExistUser, before the save without arguments, which
 * otherwise passes an empty key.
 */
#include "cloud/GlobalFirebaseManager.h"

#include <cctype>

#include "cloud/FirebaseCoreManager.h"
#include "cloud/FirebaseManager_Auth.h"
#include "cloud/KeyDB.h"
#include "core/Const.h"
#include "engine/scene/SceneManager.h"
#include "util/Utils.h"

namespace Korvel {

namespace {
using Category = Utils::LogCategory;
}

FirebaseCoreManager* GlobalFirebaseManager::Core() {
    if (!core)
        core = engine::Ref<FirebaseCoreManager>(
            engine::SceneManager::Instance().FindObjectOfType<FirebaseCoreManager>(true));
    return core.Get();
}

FirebaseManager_Auth* GlobalFirebaseManager::Auth() {
    FirebaseCoreManager* c = Core();
    return c ? c->AuthManager() : nullptr;
}

FirebaseManager_DB* GlobalFirebaseManager::DB() {
    FirebaseCoreManager* c = Core();
    return c ? c->DBManager() : nullptr;
}

// Only the first digit counts: "aB7x3" gives "User7". Records are read and written under this key,
// so changing the rule would look for existing players in another shard.
std::string GlobalFirebaseManager::UserDbKeyFor(const std::string& uid, bool isTestUserDb) {
    if (isTestUserDb) return std::string(Key::DB::TestUserDB);
    for (char c : uid)
        if (c >= '0' && c <= '9') return Key::DB::GetUserDB(std::string(1, c));
    return Key::DB::GetUserDB("0");
}

std::map<std::string, std::optional<std::string>> GlobalFirebaseManager::InstanceTable() const {
    std::map<std::string, std::optional<std::string>> table;
    table[std::string(Key::DB::CommonDB)] = std::nullopt;
    table[std::string(Key::DB::TestUserDB)] = settings.GetString("testUserDbUrl");
    table[std::string(Key::DB::RankingDB)] = settings.GetString("rankingDbUrl");
    table[std::string(Key::DB::RankingDBTest)] = settings.GetString("testRankingDbUrl");
    // One shard for each decimal digit, so every user key that UserDbKeyFor can build has an entry
    // in the table.
    for (int d = 0; d <= 9; ++d) {
        const std::string key = std::to_string(d);
        table[Key::DB::GetUserDB(key)] =
            settings.GetString("userDbUrlPrefix") + key + settings.GetString("userDbUrlSuffix");
    }
    return table;
}

void GlobalFirebaseManager::Init(CallBack onSuccess, CallBack onFailed) {
    FirebaseCoreManager* c = Core();
    if (!c) {
        Utils::MakeLog(Category::ERROR, "The cloud core is missing");
        if (onFailed) onFailed();
        return;
    }
    c->SetOptions(CloudAppOptions::FromSettings(settings));
    c->Init(InstanceTable(), std::move(onSuccess), std::move(onFailed));
}

void GlobalFirebaseManager::CheckExistUser(const std::string& uid,
                                           FirebaseManager_DB::SnapshotCallBack resultCallBack,
                                           CallBack onSuccess, CallBack onFailed) {
    FirebaseManager_Auth* auth = Auth();
    if (!auth || !auth->HasCurrentUser() || !DB()) {
        if (onFailed) onFailed();
        return;
    }
    // Must come before the load, because targetUserDbKey is dereferenced below and is empty until
    // a key has been chosen.
    ChangeTargetUserDBKey(uid);
    Utils::MakeLog(Category::COMMON, "UID - " + uid + " / DB key - " + *targetUserDbKey);
    DB()->LoadData(*targetUserDbKey, std::string(Const::FBDBUserPath) + uid, std::move(resultCallBack),
                   std::move(onSuccess), std::move(onFailed));
}

void GlobalFirebaseManager::ChangeTargetUserDBKey(const std::string& authKey) {
    targetUserDbKey = UserDbKeyFor(authKey, isTestUserDb);
}

void GlobalFirebaseManager::LoadData(const std::string& dbKey, const std::string& path,
                                     FirebaseManager_DB::SnapshotCallBack dataSnapShotValueCallBack,
                                     CallBack onSuccess, CallBack onFailed) {
    if (FirebaseManager_DB* db = DB())
        db->LoadData(dbKey, path, std::move(dataSnapShotValueCallBack), std::move(onSuccess),
                     std::move(onFailed));
    else if (onFailed)
        onFailed();
}

void GlobalFirebaseManager::Merge(Batch& batch, const SaveMap& data, CallBack onSuccess, CallBack onFailed) {
    // A later value for the same path replaces the pending one, while the callbacks of both calls
    // are kept.
    for (const auto& [path, value] : data)
        batch.data[path] = value;
    if (onSuccess) batch.success.push_back(std::move(onSuccess));
    if (onFailed) batch.failed.push_back(std::move(onFailed));
}

void GlobalFirebaseManager::RunAll(const std::vector<CallBack>& callBacks) {
    // Merge and ResisterSuccessCallback drop empty callbacks, but whoever fills OnSaveDataAtOnce
    // must add callable ones, as calling an empty std::function throws.
    for (const auto& callBack : callBacks)
        callBack();
}

void GlobalFirebaseManager::UpdateSaveData(const SaveMap& data, CallBack onSuccess, CallBack onFailed) {
    Merge(saveTargetData, data, std::move(onSuccess), std::move(onFailed));
}

void GlobalFirebaseManager::ResisterSuccessCallback(CallBack callback) {
    if (callback) saveTargetData.success.push_back(std::move(callback));
}

void GlobalFirebaseManager::SaveDataAtOnce() {
    // The hooks run before the batch is taken, so entries they add through UpdateSaveData still go
    // out with this write. The overload with a key does not run them.
    RunAll(OnSaveDataAtOnce);
    SaveDataAtOnce(targetUserDbKey.value_or(""));
}

void GlobalFirebaseManager::SaveDataAtOnce(const std::string& dbType) {
    Batch batch = std::move(saveTargetData);
    // A moved-from batch has unspecified contents, so it is reset before any callback can add to
    // it.
    saveTargetData = Batch();
    if (batch.data.empty()) {
        Utils::MakeLog(Category::COMMON, "NULL DATA");
        // Nothing to write counts as success, which lets a callback registered without data still
        // run.
        RunAll(batch.success);
        return;
    }
    FirebaseManager_DB* db = DB();
    if (!db) {
        RunAll(batch.failed);
        return;
    }
    // Counted before the call and taken down before the callbacks run, so a callback that asks
    // IsSaving no longer sees its own write.
    ++userWritesInFlight_;
    auto success = std::move(batch.success);
    auto failed = std::move(batch.failed);
    db->SaveDataAtOnce(
        dbType, batch.data,
        [this, success] {
            --userWritesInFlight_;
            RunAll(success);
        },
        [this, failed] {
            --userWritesInFlight_;
            RunAll(failed);
        });
}

void GlobalFirebaseManager::SaveDataForCopyUser(const std::string& uid) {
    // The new target stays after the save, so later saves without a key go there too.
    ChangeTargetUserDBKey(uid);
    SaveDataAtOnce();
}

void GlobalFirebaseManager::UpdateSaveAuthData(const SaveMap& data, CallBack onSuccess, CallBack onFailed) {
    Merge(saveTargetDataAuth, data, std::move(onSuccess), std::move(onFailed));
}

void GlobalFirebaseManager::SaveDataAtOnceAuth(const std::string& dbType) {
    Utils::MakeLog(Category::COMMON, "Save DB : " + dbType);
    // Unlike in the user batch, callbacks queued without data are not run here; they wait for a
    // save that carries entries.
    if (saveTargetDataAuth.data.empty()) {
        Utils::MakeLog(Category::COMMON, "NULL DATA");
        return;
    }
    Batch batch = std::move(saveTargetDataAuth);
    saveTargetDataAuth = Batch();
    FirebaseManager_DB* db = DB();
    if (!db) return RunAll(batch.failed);
    auto success = std::move(batch.success);
    auto failed = std::move(batch.failed);
    db->SaveDataAtOnce(
        dbType, batch.data,
        [dbType, success] {
            Utils::MakeLog(Category::COMMON, dbType + " : Save Success");
            RunAll(success);
        },
        [dbType, failed] {
            Utils::MakeLog(Category::COMMON, dbType + " : Save Fail");
            RunAll(failed);
        });
}

} // namespace Korvel
