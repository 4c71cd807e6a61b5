#pragma once
// Sends named events with typed parameters to the back end's analytics ingest, in batches. Silent
// until the cloud has started: events before that are dropped, not kept.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/net/HttpRequest.h"
#include "engine/scene/Component.h"
#include "services/EventParam.h"

namespace Korvel {

class GlobalAnalyticsManager : public engine::Component {
public:
    // Where batches go; set before the first send.
    std::string ingestUrl;
    // Events wait at most this long (real time) before their batch leaves.
    double flushSeconds = 2;
    size_t maxBatchEvents = 100;
    double timeoutSeconds = 10;

    void Awake() override;
    void Update() override;

    void SendEvent(std::string_view eventName);
    void SendEventParam(std::string_view eventName, const std::vector<EventParam>* eventParam);
    void SendEventParam(std::string_view eventName, const std::vector<EventParam>& eventParam) {
        SendEventParam(eventName, &eventParam);
    }
    void CompleteFirebaseInit();
    void SetSessionId(int64_t id) { sessionId = id; }
    int64_t SessionId() const { return sessionId; }
    void UpdateCommonEventParamArray();
    bool CanUseFirebase() const { return canUseFirebase; }

    // The parameters as the ingest takes them: {"name": {"string": v} | {"long": n} | {"double": d}}.
    static nlohmann::json ConvertParams(const std::vector<EventParam>* eventParam);
    // The given records, then the common set, then the out-game set, as one JSON object.
    std::string GetEventString(const std::vector<EventParam>& eventParams) const;
    const std::vector<EventParam>& CommonEventParams() const { return commonEventParamArray; }

    size_t QueuedEvents() const { return queued_.size(); }
    // Sends what is queued now rather than at the next flush.
    void Flush();

    // Nothing sets it; the common set carries it when it is set.
    std::optional<std::string> uid;

private:
    std::string deviceId;
    int64_t sessionId = 0;
    std::string appVersion;
    std::string appPlatform;
    std::vector<EventParam> commonEventParamArray, outGameEventParamArray;
    bool canUseFirebase = false;

    nlohmann::json queued_ = nlohmann::json::array();
    double firstQueuedAt_ = 0;
    std::shared_ptr<engine::HttpRequest> inFlight_;
};

// What the server clock calls with each reading it takes from the time endpoint (its onSessionId):
// the reading becomes the session number of the analytics manager up at that moment. The clock
// lives in the cloud, which knows nothing of the analytics, so whoever makes the two links them.
std::function<void(int64_t)> SessionIdForAnalytics();

} // namespace Korvel
