#pragma once
// The global cloud manager: starts the cloud core with the game's database instances, picks the
// shard that holds the signed-in user's record, and gathers changes into one pending batch written
// as a single multi-path update. Entries and callbacks added while a write is in flight wait for the
// next write: the callbacks of a write are exactly those of the entries it carried.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cloud/FirebaseManager_DB.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "util/DeploySettings.h"

namespace Korvel {

class FirebaseCoreManager;
class FirebaseManager_Auth;

class GlobalFirebaseManager : public engine::Component {
public:
    using CallBack = std::function<void()>;
    using SaveMap = FirebaseManager_DB::SaveMap;

    // On: user records go to "TestUser" and the ranking to "TestRanking".
    bool isTestUserDb = true;
    bool IsTestUserDb() const { return isTestUserDb; }
    // Where the instances are; set before Init.
    DeploySettings settings;
    // Run at the start of every write of the user batch.
    std::vector<CallBack> OnSaveDataAtOnce;

    FirebaseCoreManager* Core();
    FirebaseManager_Auth* Auth();
    FirebaseManager_DB* DB();

    // "User" + the first decimal digit of the id ("User0" without one); "TestUser" under the test switch.
    static std::string UserDbKeyFor(const std::string& uid, bool isTestUserDb);
    // The instance table of the game: key -> URL, none for the default instance.
    std::map<std::string, std::optional<std::string>> InstanceTable() const;

    void Init(CallBack onSuccess, CallBack onFailed);
    void CheckExistUser(const std::string& uid, FirebaseManager_DB::SnapshotCallBack resultCallBack,
                        CallBack onSuccess, CallBack onFailed);
    void ChangeTargetUserDBKey(const std::string& authKey);
    const std::optional<std::string>& TargetUserDbKey() const { return targetUserDbKey; }
    void LoadData(const std::string& dbKey, const std::string& path,
                  FirebaseManager_DB::SnapshotCallBack dataSnapShotValueCallBack, CallBack onSuccess,
                  CallBack onFailed);

    void UpdateSaveData(const SaveMap& data, CallBack onSuccess, CallBack onFailed);
    void SaveDataAtOnce();
    void SaveDataAtOnce(const std::string& dbType);
    void SaveDataForCopyUser(const std::string& uid);
    void ResisterSuccessCallback(CallBack callback);
    const SaveMap& PendingBatch() const { return saveTargetData.data; }
    bool IsSaving() const { return userWritesInFlight_ > 0; }

    void UpdateSaveAuthData(const SaveMap& data, CallBack onSuccess, CallBack onFailed);
    void SaveDataAtOnceAuth(const std::string& dbType);

private:
    struct Batch {
        SaveMap data;
        std::vector<CallBack> success;
        std::vector<CallBack> failed;
    };
    static void Merge(Batch& batch, const SaveMap& data, CallBack onSuccess, CallBack onFailed);
    static void RunAll(const std::vector<CallBack>& callBacks);

    engine::Ref<FirebaseCoreManager> core;
    std::optional<std::string> targetUserDbKey;
    Batch saveTargetData;
    Batch saveTargetDataAuth;
    int userWritesInFlight_ = 0;
};

} // namespace Korvel
