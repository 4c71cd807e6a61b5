#include "cloud/FirebaseManager_DB.h"

#include <chrono>

#include "cloud/FirebaseManager_Auth.h"
#include "engine/log/Log.h"
#include "engine/net/HttpRequest.h"
#include "protocol/JsonPath.h"
#include "util/Helper.h"

namespace Korvel {

namespace {

using nlohmann::json;

int64_t NowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A write is sent with print=silent, answered 204 with no body; a server that answers in full sends
// the written JSON. Any other success status or body (a proxy's or a captive portal's page) is not
// the database's, and what was written must not count as stored.
bool IsWriteAnswer(const CloudAnswer& answer) {
    if (answer.status == 204) return answer.body.empty();
    return answer.status == 200 && !json::parse(answer.body, nullptr, false).is_discarded();
}

} // namespace

// With no default label, a compiler can warn when a new Outcome has no case; the empty text at the
// end covers values outside the enum.
const char* FirebaseManager_DB::OutcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Canceled:
        return "Canceled";
    case Outcome::Faulted:
        return "Faulted";
    case Outcome::Completed:
        return "Completed";
    }
    return "";
}

// Send asks this Ref for the object again on each request. When it yields null, requests go out
// without a token instead of failing.
void FirebaseManager_DB::SetAuth(FirebaseManager_Auth* auth) {
    auth_ = engine::Ref<FirebaseManager_Auth>(auth);
}

// Replaces all earlier registrations. A key whose URL is none or empty is still registered,
// pointing at the default URL.
void FirebaseManager_DB::Init(const std::map<std::string, std::optional<std::string>>& dbUrlDict) {
    databaseInstance.clear();
    for (const auto& [key, url] : dbUrlDict)
        databaseInstance[key] = DatabaseReference(url && !url->empty() ? *url : defaultUrl_);
    Init();
}

// Also works as a reset: the existence cache is emptied and every listener is dropped, so callers
// must add theirs again. Instances registered by key are kept.
void FirebaseManager_DB::Init() {
    isUseable = true;
    reference = DatabaseReference(defaultUrl_);
    {
        std::lock_guard lock(existsLock_);
        isExistsDataDic.clear();
    }
    // The maps hold shared pointers, so clearing them need not destroy a listener; each one is
    // closed explicitly first.
    for (auto& [tag, info] : valueChangedEventHandlerInfoDic)
        info.eventHandler->Close();
    for (auto& [tag, info] : childChangedEventHandlerInfoDic)
        info.eventHandler->Close();
    valueChangedEventHandlerInfoDic.clear();
    childChangedEventHandlerInfoDic.clear();
}

// An unknown key is no error: a misspelt one reads from or writes to the default root.
DatabaseReference FirebaseManager_DB::GetDatabase(const std::string& dbKey) const {
    auto it = databaseInstance.find(dbKey);
    return it != databaseInstance.end() ? it->second : reference;
}

// ---- one REST exchange, with the ID token and one retry after a refused token ----

void FirebaseManager_DB::Run(std::string method, const DatabaseReference& node, std::string body, bool read,
                             ResultCallBack done,
                             std::vector<std::pair<std::string, std::string>> parameters) {
    // The call is shared because the token callback, the HTTP callback and a possible retry all
    // need it after this function has returned.
    auto call = std::make_shared<Call>();
    call->method = std::move(method);
    call->node = node;
    call->body = std::move(body);
    call->read = read;
    call->done = std::move(done);
    call->parameters = std::move(parameters);
    Send(std::move(call), false);
}

void FirebaseManager_DB::Send(std::shared_ptr<Call> call, bool isRetry) {
    // Fails without any network traffic; done runs before Send returns. Result starts out as
    // Faulted, so only the message has to be filled in.
    if (!call->node.IsValid()) {
        Result result;
        result.message = "no database instance is configured";
        return call->done(result);
    }
    FirebaseManager_Auth* auth = auth_.Get();
    if (!auth) return Attempt(call, {}, isRetry);
    // isRetry doubles as forceRefresh: the first pass accepts the token already held, the second
    // demands a new one because the server has just refused it. An ok answer with an empty token
    // means nobody is signed in, and the request is still sent.
    auth->WithIdToken(isRetry, [this, call, isRetry](bool ok, const std::string& token) {
        if (!ok) {
            Result result;
            result.message = "no valid sign-in for the request";
            return call->done(result);
        }
        Attempt(call, token, isRetry);
    });
}

void FirebaseManager_DB::Attempt(const std::shared_ptr<Call>& call, const std::string& token, bool isRetry) {
    auto parameters = call->parameters;
    if (!call->read) parameters.emplace_back("print", "silent");
    if (!token.empty()) parameters.emplace_back("auth", token);
    const std::string url = call->node.RestUrl(parameters);
    auto request = std::make_shared<engine::HttpRequest>(call->method, url, call->body);
    if (!call->body.empty()) request->SetHeader("Content-Type", "application/json");
    requests.Send(std::move(request), timeoutSeconds,
                  [this, call, token, isRetry](const CloudAnswer& answer) {
                      if (answer.status == 401 && !token.empty() && !isRetry) return Send(call, true);
                      Result result;
                      if (answer.canceled) {
                          result.outcome = Outcome::Canceled;
                          result.message = answer.Message();
                      } else if (!answer.Ok()) {
                          result.message = answer.Message();
                      } else if (call->read) {
                          result.value = json::parse(answer.body, nullptr, false);
                          if (result.value.is_discarded()) {
                              result.value = nullptr;
                              result.message = "the database answered something that is not JSON";
                          } else {
                              result.outcome = Outcome::Completed;
                          }
                      } else if (IsWriteAnswer(answer)) {
                          result.outcome = Outcome::Completed;
                      } else {
                          result.message = "the database answered the write with something that is not "
                                           "its answer (status " +
                                           std::to_string(answer.status) + ")";
                      }
                      call->done(result);
                  });
}

// ---- writes ----

void FirebaseManager_DB::SaveDataAtOnce(const std::string& dbKey, const SaveMap& data,
                                        CallBack successCallBack, CallBack faultedCallBack) {
    // Starts as an object so that an empty map is sent as {} and not as null.
    json update = json::object();
    // Each key is a whole path from the root. Sending {"a/b": 1, "c": 2} sets those two nodes and
    // leaves a sibling such as a/d alone. Paths that normalize to the same text share one entry,
    // and the last in map order wins.
    for (const auto& [path, value] : data)
        update[DatabaseReference::NormalizePath(path)] = value;
    Run("PATCH", GetDatabase(dbKey), update.dump(), false,
        [this, dbKey, successCallBack, faultedCallBack](const Result& result) {
            if (result.outcome != Outcome::Completed) {
                engine::Log::Info("dbkey " + dbKey + "/" + OutcomeName(result.outcome) + "/" +
                                  result.message);
                return AddCallBack(faultedCallBack);
            }
            AddCallBack(successCallBack);
        });
}

// The key is made on the device, so one request is enough. With path "logs/" and key K the data
// lands at logs/K; with "logs" it would land at logsK, beside the intended node. The callbacks are
// not told the key.
void FirebaseManager_DB::PushData(const std::string& dbKey, const std::string& path, const json& data,
                                  CallBack successCallBack, CallBack faultedCallBack) {
    SaveDataAtOnce(dbKey, {{path + pushIds_.Next(NowMillis()), data}}, std::move(successCallBack),
                   std::move(faultedCallBack));
}

// PUT replaces the whole node, children included, and a JSON null deletes it. Unlike
// SaveStringData, this leaves the existence cache as it was.
void FirebaseManager_DB::SaveData(const std::string& dbKey, const std::string& path, const json& data,
                                  CallBack callBack) {
    Run("PUT", GetDatabase(dbKey).Child(path), data.dump(), false,
        [this, callBack](const Result&) { AddCallBack(callBack); });
}

// data must already be JSON text, because it is sent unchanged: a string value needs its own
// quotes. Empty data is sent as null, which deletes the node.
void FirebaseManager_DB::SaveStringData(const std::string& dbKey, const std::string& path,
                                        const std::string& data, CallBack onSuccess, CallBack onFailed) {
    Run("PUT", GetDatabase(dbKey).Child(path), data.empty() ? "null" : data, false,
        [this, path, data, onSuccess, onFailed](const Result& result) {
            if (result.outcome != Outcome::Completed) return AddCallBack(onFailed);
            // Mirrors what was sent: both an empty text and "null" record the path as absent. A
            // failed write returns earlier and leaves the cache untouched.
            SetExistsData(path, !data.empty() && data != "null");
            AddCallBack(onSuccess);
        });
}

void FirebaseManager_DB::RemoveData(const std::string& dbKey, const std::string& path, CallBack callBack) {
    Run("DELETE", GetDatabase(dbKey).Child(path), {}, false, [this, path, callBack](const Result&) {
        SetExistsData(path, false);
        AddCallBack(callBack);
    });
}

// ---- reads ----

void FirebaseManager_DB::LoadData(const std::string& dbKey, const std::string& path,
                                  SnapshotCallBack callback, CallBack onSuccess, CallBack onFailed) {
    const DatabaseReference node = GetDatabase(dbKey).Child(path);
    Run("GET", node, {}, true, [this, path, node, callback, onSuccess, onFailed](const Result& result) {
        if (result.outcome == Outcome::Canceled) {
            engine::Log::Info("isCancel");
            return AddCallBack(onFailed);
        }
        if (result.outcome == Outcome::Faulted) {
            engine::Log::Info("IsFaulted");
            return AddCallBack(onFailed);
        }
        engine::Log::Info("IsCompleted");
        // The last path segment becomes the snapshot's key: users/42 gives "42", and the root
        // gives an empty key.
        const auto segments = tumbra::protocol::SplitPath(node.Path());
        DataSnapshot snapshot{segments.empty() ? std::string() : segments.back(), !result.value.is_null(),
                              result.value.dump()};
        // Recorded before the callbacks are queued, so IsExistsData can already answer for this
        // path when they run. An absent node is a successful load with Exists false and the text
        // "null".
        SetExistsData(path, snapshot.Exists);
        if (callback) AddCallBack([callback, snapshot] { callback(snapshot); });
        AddCallBack(onSuccess);
    });
}

void FirebaseManager_DB::LoadDataQuery(const DatabaseQuery& query, SnapshotCallBack callback,
                                       CallBack onSuccess, CallBack onFailed) {
    const DatabaseReference node = GetDatabase(query.dbKey).Child(query.path);
    Run(
        "GET", node, {}, true,
        [this, node, callback, onSuccess, onFailed](const Result& result) {
            if (result.outcome != Outcome::Completed) return AddCallBack(onFailed);
            const auto segments = tumbra::protocol::SplitPath(node.Path());
            // The existence cache is left alone here, unlike in LoadData: a filter can match
            // nothing although the node holds data.
            DataSnapshot snapshot{segments.empty() ? std::string() : segments.back(), !result.value.is_null(),
                                  result.value.dump()};
            if (callback) AddCallBack([callback, snapshot] { callback(snapshot); });
            AddCallBack(onSuccess);
        },
        query.Parameters());
}

void FirebaseManager_DB::CheckExistsData(const std::string& dbKey, const std::string& path,
                                         ExistsCallBack callback, CallBack onSuccess, CallBack onFailed) {
    // Existence is learned by loading the node in full, so the cost grows with the data beneath
    // it. LoadData also updates the cache on the way.
    LoadData(
        dbKey, path,
        [callback](const DataSnapshot& snapshot) {
            if (callback) callback(snapshot.Exists);
        },
        std::move(onSuccess), std::move(onFailed));
}

void FirebaseManager_DB::ConfirmExistsData(const std::string& dbKey, const std::string& path,
                                           ExistsCallBack callback, CallBack onSuccess, CallBack onFailed) {
    CheckExistsData(
        dbKey, path,
        [this, path, callback](bool exists) {
            // LoadData stored the flag when the answer arrived; storing it again as the queued
            // callback runs makes the cache agree with the value handed to callback.
            SetExistsData(path, exists);
            if (callback) callback(exists);
        },
        std::move(onSuccess), std::move(onFailed));
}

// Answers from the cache without a request, so false means either known to be absent or never
// looked up.
bool FirebaseManager_DB::IsExistsData(const std::string& path) const {
    std::lock_guard lock(existsLock_);
    auto it = isExistsDataDic.find(path);
    return it != isExistsDataDic.end() && it->second;
}

// The path text is the key exactly as given: "a/b" and "/a/b" are separate entries, so look a path
// up in the spelling it was stored with.
void FirebaseManager_DB::SetExistsData(const std::string& key, bool value) {
    std::lock_guard lock(existsLock_);
    isExistsDataDic[key] = value;
}

// ---- listeners ----

std::shared_ptr<DatabaseListener> FirebaseManager_DB::Listen(const std::optional<std::string>& childPath,
                                                             bool value, ChildChangedType type,
                                                             SnapshotCallBack data, CallBack onSuccess,
                                                             CallBack onFailed) {
    // A null snapshot signals an error, described by the text beside it. Otherwise onSuccess is
    // queued with every snapshot delivered, not just the first.
    auto listener = std::make_shared<DatabaseListener>(
        value, type,
        [this, data, onSuccess, onFailed](const DataSnapshot* snapshot, const std::string& error) {
            if (!snapshot) {
                engine::Log::Error(error);
                return AddCallBack(onFailed);
            }
            // The callback runs later from the queue, when the listener's pointer may no longer be
            // valid, so it carries its own copy.
            if (data) AddCallBack([data, copy = *snapshot] { data(copy); });
            AddCallBack(onSuccess);
        });
    // Listeners take no database key: they attach under the default root, or to the root itself
    // when there is no child path.
    const DatabaseReference node = childPath ? reference.Child(*childPath) : reference;
    // The listener asks for a token through this function, which looks up the sign-in each time.
    // Without one it reports success with an empty token, as Send does for plain requests.
    listener->Open(node, [auth = auth_](bool refresh, DatabaseListener::TokenCallBack use) {
        if (FirebaseManager_Auth* signIn = auth.Get())
            signIn->WithIdToken(refresh, std::move(use));
        else
            use(true, {});
    });
    return listener;
}

void FirebaseManager_DB::AddValueChangedEventHandler(const std::string& tag,
                                                     const std::optional<std::string>& childPath,
                                                     SnapshotCallBack dataCallBack, CallBack successCallBack,
                                                     CallBack failedCallBack) {
    // A tag already in use keeps its listener, and the new callbacks are dropped. Checking before
    // Listen avoids opening a second stream; to replace a listener, remove its tag first.
    if (valueChangedEventHandlerInfoDic.contains(tag)) return;
    auto listener = Listen(childPath, true, ChildChangedType::ChildAdded, std::move(dataCallBack),
                           std::move(successCallBack), std::move(failedCallBack));
    valueChangedEventHandlerInfoDic.emplace(tag, ValueChangedEventHandlerInfo(listener, childPath));
}

void FirebaseManager_DB::RemoveValueChangedEventHandler(const std::string& tag) {
    auto it = valueChangedEventHandlerInfoDic.find(tag);
    if (it == valueChangedEventHandlerInfoDic.end()) return;
    it->second.eventHandler->Close();
    valueChangedEventHandlerInfoDic.erase(it);
}

void FirebaseManager_DB::ResetValueChangedEventHandler(const std::optional<std::string>& childPath) {
    // Tags are collected first because RemoveValueChangedEventHandler erases from the map, which
    // would invalidate the iterator of a loop still walking it.
    std::vector<std::string> matching;
    // Paths must match exactly: "a" does not cover "a/b", and none matches only listeners on the
    // root itself.
    for (const auto& [tag, info] : valueChangedEventHandlerInfoDic)
        if (info.childPath == childPath) matching.push_back(tag);
    for (const auto& tag : matching)
        RemoveValueChangedEventHandler(tag);
}

void FirebaseManager_DB::AddChildChangedEventHandler(ChildChangedType type, const std::string& tag,
                                                     const std::optional<std::string>& childPath,
                                                     SnapshotCallBack callback, CallBack onSuccess,
                                                     CallBack onFailed) {
    // The event type is part of the key, so one tag can serve several types at the same path.
    // RemoveChildChangedEventHandler has to build the key in the same way to find the entry.
    const std::string key = Helper::EnumToString(type) + "_" + tag;
    if (childChangedEventHandlerInfoDic.contains(key)) return;
    auto listener =
        Listen(childPath, false, type, std::move(callback), std::move(onSuccess), std::move(onFailed));
    childChangedEventHandlerInfoDic.emplace(key, ChildChangedEventHandlerInfo{type, listener, childPath});
}

void FirebaseManager_DB::RemoveChildChangedEventHandler(ChildChangedType type, const std::string& tag) {
    auto it = childChangedEventHandlerInfoDic.find(Helper::EnumToString(type) + "_" + tag);
    if (it == childChangedEventHandlerInfoDic.end()) return;
    it->second.eventHandler->Close();
    childChangedEventHandlerInfoDic.erase(it);
}

void FirebaseManager_DB::ResetChildChangedEventHandler(ChildChangedType type,
                                                       const std::optional<std::string>& childPath) {
    for (auto it = childChangedEventHandlerInfoDic.begin(); it != childChangedEventHandlerInfoDic.end();) {
        if (it->second.type == type && it->second.childPath == childPath) {
            it->second.eventHandler->Close();
            // erase returns the next entry, so the iterator is advanced by hand only when nothing
            // was removed.
            it = childChangedEventHandlerInfoDic.erase(it);
        } else {
            ++it;
        }
    }
}

// The maps must not change while these loops run. Handlers made by Listen only queue the caller's
// callbacks, so a callback that adds or removes a listener does not run inside the loop.
void FirebaseManager_DB::Update() {
    FirebaseManager::Update();
    for (auto& [tag, info] : valueChangedEventHandlerInfoDic)
        info.eventHandler->Poll();
    for (auto& [tag, info] : childChangedEventHandlerInfoDic)
        info.eventHandler->Poll();
}

// Listeners are closed before the base class shuts down, since their handlers queue callbacks
// through this manager. The closed entries stay in the maps and are still counted.
void FirebaseManager_DB::OnDestroy() {
    for (auto& [tag, info] : valueChangedEventHandlerInfoDic)
        info.eventHandler->Close();
    for (auto& [tag, info] : childChangedEventHandlerInfoDic)
        info.eventHandler->Close();
    FirebaseManager::OnDestroy();
}

} // namespace Korvel
