/*
 * Changes numbers and the last update time of the user record, either in memory at once or through
 * the manager's pending batch. A server update queues the path and the new value together with a
 * completion; when that runs, it sets the local value, then calls the caller's callback, then
 * logs. Until then readers see the old value.
 */
#include "cloud/BoundData.h"

#include <cmath>
#include <limits>

#include "cloud/CultureDateTime.h"
#include "cloud/GlobalFirebaseManager.h"
#include "cloud/GlobalTimeManager.h"
#include "core/GlobalManagerTable.h"
#include "engine/log/Log.h"

namespace Korvel {

namespace {

// The primary template has no body, so a number type without its own line below fails to link.
template <class T> const char* CompleteLine();
template <> const char* CompleteLine<int32_t>() {
    return "Complete update int.";
}
template <> const char* CompleteLine<int64_t>() {
    return "Complete update long.";
}

// Without a manager nothing is queued: onFailed runs before this returns and onSuccess never does.
// With isSave false the entry is added to the batch but no save is requested here.
void QueueEntry(const std::string& path, nlohmann::json value, std::function<void()> onSuccess, bool isSave,
                std::function<void()> onFailed = {}) {
    GlobalFirebaseManager* manager = GlobalManagerTable::FirebaseManager();
    if (!manager) {
        if (onFailed) onFailed();
        return;
    }
    manager->UpdateSaveData({{path, std::move(value)}}, std::move(onSuccess), std::move(onFailed));
    if (isSave) manager->SaveDataAtOnce();
}

// Falls back to the device's UTC clock while there is no time manager.
DateTime NowTime() {
    if (GlobalTimeManager* time = GlobalManagerTable::TimeManager()) return time->NowTime();
    return std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
}

} // namespace

template <class T> void NumberData<T>::UpdateLocalData(double value) {
    if (std::isnan(value)) {
        *value_ = 0;
        return;
    }
    // The limits are compared as doubles before the cast, because casting an out-of-range double
    // is undefined. The largest int64_t rounds up to 2^63 as a double, which no longer fits, hence
    // >= rather than >. For int32_t, 3e9 becomes 2147483647 and -2.7 becomes -2.
    const double t = std::trunc(value);
    if (t >= static_cast<double>(std::numeric_limits<T>::max()))
        *value_ = std::numeric_limits<T>::max();
    else if (t <= static_cast<double>(std::numeric_limits<T>::min()))
        *value_ = std::numeric_limits<T>::min();
    else
        *value_ = static_cast<T>(t);
}

template <class T>
void NumberData<T>::UpdateServerData(T value, std::function<void()> callback, bool isSave,
                                     std::function<void()> failedCallback) {
    QueueEntry(
        path_, value,
        [cell = value_, value, callback] {
            *cell = value;
            // The cell is already set here, so the callback reads the new value.
            if (callback) callback();
            engine::Log::Info(CompleteLine<T>());
        },
        isSave, std::move(failedCallback));
}

// The member templates are defined in this source file, so other files can link against just these
// two instantiations.
template class NumberData<int32_t>;
template class NumberData<int64_t>;

LastUpdateTimeData::LastUpdateTimeData(std::string path)
    : path_(std::move(path)),
      lastUpdateTime_(std::make_shared<std::string>(CultureDateTime::Format(NowTime()))) {}

void LastUpdateTimeData::Queue(const std::string& text, std::function<void()> callback, bool isSave) {
    QueueEntry(
        path_, text,
        [cell = lastUpdateTime_, text, callback] {
            *cell = text;
            if (callback) callback();
            engine::Log::Info("Complete update lastUpdateTime.");
        },
        isSave);
}

// The time is taken when the entry is queued, not when the batch is written.
void LastUpdateTimeData::UpdateServerData(std::function<void()> callback, bool isSave) {
    const std::string text = CultureDateTime::Format(NowTime());
    engine::Log::Info(text + " TEST");
    Queue(text, std::move(callback), isSave);
}

void LastUpdateTimeData::UpdateServerData(DateTime targetTime, std::function<void()> callback, bool isSave) {
    Queue(CultureDateTime::Format(targetTime), std::move(callback), isSave);
}

DateTime LastUpdateTimeData::LastUpdateTime() const {
    return CultureDateTime::Parse(*lastUpdateTime_).value_or(CultureDateTime::Earliest());
}

std::string LastUpdateTimeData::ToString() const {
    return CultureDateTime::Format(LastUpdateTime());
}

// A repair changes the local text alone; nothing is queued for the database here.
bool LastUpdateTimeData::CheckDateTimeFormat() {
    if (CultureDateTime::Parse(*lastUpdateTime_)) {
        engine::Log::Info("path : " + path_ + " / " + *lastUpdateTime_);
        return false;
    }
    // The device's culture is the same "en-US" one here, so a text that does not read is replaced.
    *lastUpdateTime_ = CultureDateTime::Format(CultureDateTime::Earliest());
    return true;
}

} // namespace Korvel
