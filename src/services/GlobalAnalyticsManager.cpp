/*
 * Collects named events in a JSON queue and posts them to the ingest in batches, one request at a
 * time. SendEventParam stamps and queues an event once CompleteFirebaseInit has opened the gate.
 * Update then checks whether the queue is full or old enough and calls Flush, which moves a batch
 * into the request in flight. Awake has to run before the first flush, since it fills the instance
 * id a batch carries. GetEventString is a separate path that flattens parameters to text and sends
 * nothing.
 */
#include "services/GlobalAnalyticsManager.h"

#include <chrono>

#include "core/GlobalManagerTable.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "services/KeyAnalytics.h"

namespace Korvel {

namespace {
using nlohmann::json;

// A whole number is written as a double, so 5 comes out as 5.0 and values beyond 2^53 lose
// exactness. A key already in the object is overwritten.
void AddRecord(json& out, const EventParam& p) {
    if (p.IsString())
        out[p.Key()] = p.ValueString() ? json(*p.ValueString()) : json(nullptr);
    else if (p.IsLong())
        out[p.Key()] = static_cast<double>(p.ValueLong());
    else if (p.IsDouble())
        out[p.Key()] = p.ValueDouble();
}
} // namespace

void GlobalAnalyticsManager::Awake() {
    deviceId = engine::Application::DeviceId();
    // The ingest needs an instance id; a device without one is told apart by this run's start.
    if (deviceId.empty())
        deviceId = "run-" + std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    appVersion = engine::Application::Version();
    appPlatform = engine::Application::Platform();
    // Has to follow the version and platform above, which the common set is built from.
    UpdateCommonEventParamArray();
}

void GlobalAnalyticsManager::UpdateCommonEventParamArray() {
    commonEventParamArray = {EventParam(std::string(Key::Analytics::ParamName::Uid), uid),
                             EventParam(std::string(Key::Analytics::ParamName::Version), appVersion),
                             EventParam(std::string(Key::Analytics::ParamName::Platform), appPlatform)};
}

void GlobalAnalyticsManager::CompleteFirebaseInit() {
    engine::Log::Info("CompleteFirebaseInit");
    canUseFirebase = true;
}

json GlobalAnalyticsManager::ConvertParams(const std::vector<EventParam>* eventParam) {
    json params = json::object();
    if (!eventParam) return params;
    for (const EventParam& p : *eventParam) {
        // A text without a value goes out as the empty text: the ingest takes no text-less parameter.
        if (p.IsString())
            params[p.Key()] = {{"string", p.ValueString().value_or("")}};
        else if (p.IsLong())
            params[p.Key()] = {{"long", p.ValueLong()}};
        else if (p.IsDouble())
            params[p.Key()] = {{"double", p.ValueDouble()}};
    }
    return params;
}

std::string GlobalAnalyticsManager::GetEventString(const std::vector<EventParam>& eventParams) const {
    json out = json::object();
    // The order decides clashes: a key in a later set replaces the same key from an earlier one.
    for (const auto* set : {&eventParams, &commonEventParamArray, &outGameEventParamArray})
        for (const EventParam& p : *set)
            AddRecord(out, p);
    return out.dump();
}

void GlobalAnalyticsManager::SendEvent(std::string_view eventName) {
    SendEventParam(eventName, nullptr);
}

void GlobalAnalyticsManager::SendEventParam(std::string_view eventName,
                                            const std::vector<EventParam>* eventParam) {
    if (!canUseFirebase) return;
    // Taken here and not at the flush, so waiting in the queue does not shift an event's time.
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // Only an event entering an empty queue starts the wait; later ones must not push the flush
    // back.
    if (queued_.empty()) firstQueuedAt_ = engine::Time::realtimeSinceStartup();
    queued_.push_back(
        {{"name", std::string(eventName)}, {"timeMillis", now}, {"params", ConvertParams(eventParam)}});
}

void GlobalAnalyticsManager::Flush() {
    // With a request in flight or no address, the events simply stay queued.
    if (queued_.empty() || inFlight_ || ingestUrl.empty()) return;
    json batch = {{"appInstanceId", deviceId}, {"events", json::array()}};
    const size_t count = std::min(queued_.size(), maxBatchEvents);
    for (size_t i = 0; i < count; ++i)
        batch["events"].push_back(std::move(queued_[i]));
    queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(count));
    // The rest starts a new wait. Of 250 events with batches of 100, 150 stay and leave as 100
    // once this request is done, then 50 after flushSeconds.
    firstQueuedAt_ = engine::Time::realtimeSinceStartup();
    inFlight_ = engine::HttpRequest::Post(ingestUrl, batch.dump(), "application/json");
    inFlight_->SetTimeout(timeoutSeconds);
    inFlight_->Send();
}

void GlobalAnalyticsManager::Update() {
    if (inFlight_ && inFlight_->IsDone()) {
        // The service's failures are not the game's concern; one line says the events are lost.
        if (inFlight_->Result() != engine::HttpResponse::Result::Success)
            engine::Log::Warning("Analytics events were not delivered: " + inFlight_->Error());
        // Released before the checks below, so the next batch can leave in this same call.
        inFlight_.reset();
    }
    if (queued_.empty() || inFlight_) return;
    if (queued_.size() >= maxBatchEvents ||
        engine::Time::realtimeSinceStartup() - firstQueuedAt_ >= flushSeconds)
        Flush();
}

std::function<void(int64_t)> SessionIdForAnalytics() {
    return [](int64_t sessionId) {
        if (GlobalAnalyticsManager* analytics = GlobalManagerTable::AnalyticsManager())
            analytics->SetSessionId(sessionId);
    };
}

} // namespace Korvel
