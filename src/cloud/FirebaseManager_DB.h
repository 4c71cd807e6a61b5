#pragma once
// The database over its REST protocol: instances registered by key, one-time reads and writes that
// take plain callbacks, a cache of whether paths exist, and listeners on the streaming endpoint.
// Every callback reaches the caller through the main-thread queue.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "cloud/DataSnapshot.h"
#include "cloud/DatabaseListener.h"
#include "cloud/DatabaseQuery.h"
#include "cloud/DatabaseReference.h"
#include "cloud/FirebaseManager.h"
#include "engine/scene/Object.h"
#include "protocol/PushId.h"

namespace Korvel {

class FirebaseManager_Auth;

struct ValueChangedEventHandlerInfo {
    ValueChangedEventHandlerInfo(std::shared_ptr<DatabaseListener> handler, std::optional<std::string> path)
        : eventHandler(std::move(handler)), childPath(std::move(path)) {}
    std::shared_ptr<DatabaseListener> eventHandler;
    std::optional<std::string> childPath;
};

struct ChildChangedEventHandlerInfo {
    ChildChangedType type;
    std::shared_ptr<DatabaseListener> eventHandler;
    std::optional<std::string> childPath;
};

class FirebaseManager_DB : public FirebaseManager {
public:
    using CallBack = std::function<void()>;
    using SnapshotCallBack = std::function<void(const DataSnapshot&)>;
    using ExistsCallBack = std::function<void(bool)>;
    // Path text -> a number, a text or a nested object.
    using SaveMap = std::map<std::string, nlohmann::json>;

    // The default instance, and the sign-in whose ID token goes with every request.
    void SetDefaultInstance(const std::string& url) { defaultUrl_ = url; }
    void SetAuth(FirebaseManager_Auth* auth);

    // dbUrlDict: instance key -> URL, none for the default instance.
    void Init(const std::map<std::string, std::optional<std::string>>& dbUrlDict);
    void Init() override;

    const DatabaseReference& Reference() const { return reference; }
    // The default root for a key that is empty or was never registered.
    DatabaseReference GetDatabase(const std::string& dbKey) const;

    // One atomic multi-path update at the instance root.
    void SaveDataAtOnce(const std::string& dbKey, const SaveMap& data, CallBack successCallBack,
                        CallBack faultedCallBack);
    // path must end with "/": the new key is appended to it as it stands.
    void PushData(const std::string& dbKey, const std::string& path, const nlohmann::json& data,
                  CallBack successCallBack, CallBack faultedCallBack);
    // callBack runs after the write, whether it succeeded or not.
    void SaveData(const std::string& dbKey, const std::string& path, const nlohmann::json& data,
                  CallBack callBack);
    void SaveStringData(const std::string& dbKey, const std::string& path, const std::string& data,
                        CallBack onSuccess, CallBack onFailed);
    void RemoveData(const std::string& dbKey, const std::string& path, CallBack callBack);
    void LoadData(const std::string& dbKey, const std::string& path, SnapshotCallBack callback,
                  CallBack onSuccess, CallBack onFailed);
    void LoadDataQuery(const DatabaseQuery& query, SnapshotCallBack callback, CallBack onSuccess,
                       CallBack onFailed);
    void LoadDataCancled(CallBack callBack) { AddCallBack(std::move(callBack)); }
    void LoadDataFaulted(CallBack callBack) { AddCallBack(std::move(callBack)); }
    void CheckExistsData(const std::string& dbKey, const std::string& path, ExistsCallBack callback,
                         CallBack onSuccess, CallBack onFailed);
    void ConfirmExistsData(const std::string& dbKey, const std::string& path, ExistsCallBack callback,
                           CallBack onSuccess, CallBack onFailed);
    bool IsExistsData(const std::string& path) const;
    void SetExistsData(const std::string& key, bool value);

    void AddValueChangedEventHandler(const std::string& tag, const std::optional<std::string>& childPath,
                                     SnapshotCallBack dataCallBack, CallBack successCallBack,
                                     CallBack failedCallBack);
    void RemoveValueChangedEventHandler(const std::string& tag);
    void ResetValueChangedEventHandler(const std::optional<std::string>& childPath);
    void AddChildChangedEventHandler(ChildChangedType type, const std::string& tag,
                                     const std::optional<std::string>& childPath, SnapshotCallBack callback,
                                     CallBack onSuccess, CallBack onFailed);
    void RemoveChildChangedEventHandler(ChildChangedType type, const std::string& tag);
    void ResetChildChangedEventHandler(ChildChangedType type, const std::optional<std::string>& childPath);
    size_t ValueListenerCount() const { return valueChangedEventHandlerInfoDic.size(); }
    size_t ChildListenerCount() const { return childChangedEventHandlerInfoDic.size(); }

    void Update() override;
    void OnDestroy() override;

private:
    // The outcome of one REST exchange, as the three completion kinds.
    enum class Outcome { Canceled, Faulted, Completed };
    struct Result {
        Outcome outcome = Outcome::Faulted;
        std::string message;
        nlohmann::json value; // reads: the node; null when absent
    };
    using ResultCallBack = std::function<void(const Result&)>;

    struct Call {
        std::string method;
        DatabaseReference node;
        std::vector<std::pair<std::string, std::string>> parameters;
        std::string body;
        bool read = false;
        ResultCallBack done;
    };
    void Send(std::shared_ptr<Call> call, bool isRetry);
    void Attempt(const std::shared_ptr<Call>& call, const std::string& token, bool isRetry);
    void Run(std::string method, const DatabaseReference& node, std::string body, bool read,
             ResultCallBack done, std::vector<std::pair<std::string, std::string>> parameters = {});
    std::shared_ptr<DatabaseListener> Listen(const std::optional<std::string>& childPath, bool value,
                                             ChildChangedType type, SnapshotCallBack data, CallBack onSuccess,
                                             CallBack onFailed);
    static const char* OutcomeName(Outcome outcome);

    std::string defaultUrl_;
    engine::Ref<FirebaseManager_Auth> auth_;
    DatabaseReference reference;
    std::map<std::string, DatabaseReference> databaseInstance;
    mutable std::mutex existsLock_;
    std::map<std::string, bool> isExistsDataDic;
    std::map<std::string, ValueChangedEventHandlerInfo> valueChangedEventHandlerInfoDic;
    std::map<std::string, ChildChangedEventHandlerInfo> childChangedEventHandlerInfoDic;
    tumbra::protocol::PushIdGenerator pushIds_;
};

} // namespace Korvel
