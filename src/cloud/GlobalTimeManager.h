#pragma once
// One clock that does not depend on the device's date: read from the time endpoint at login, then
// advanced by the real time that passes on the device. Day and half-day boundaries, callbacks at
// registered moments and countdown texts rest on it.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "util/Helper.h"

namespace engine {
template <class T> class Task;
}

namespace Korvel {

class GlobalTimeManager : public engine::Component {
public:
    using CallBack = std::function<void()>;

    // Where "/time" is asked; set before GetServerTime.
    std::string timeUrl;
    double timeoutSeconds = 10;
    // Receives the server time as the analytics session number (SessionIdForAnalytics of the
    // analytics, set by whoever makes both).
    std::function<void(int64_t)> onSessionId;

    void Awake() override;
    void Update() override;

    // failedCallBack: no answer; the clock runs on the device's time meanwhile.
    void GetServerTime(CallBack successCallBack, CallBack failedCallBack = {});
    // Unix milliseconds; 0: the device clock.
    void SetNowTime(int64_t timestamp);

    DateTime NowTime() const;
    DateTime TodayStartTime() const;
    DateTime TodayEndTime() const;
    DateTime TodayHalfTime() const;
    bool IsAM() const;
    std::chrono::microseconds RemainToEndHalfDay() const;

    void SetOnChangeDay(CallBack callBack) { onChangeDay = std::move(callBack); }
    void SetOnChangeHalfDay(CallBack callBack) { onChangeHalfDay = std::move(callBack); }
    const std::optional<std::string>& RemainTimeStringToEndDay() const { return remainTimeStringToEndDay; }
    const std::optional<std::string>& RemainTimeStringToEndHalfDay() const {
        return remainTimeStringToEndHalfDay;
    }

    // Callbacks are told apart by an id the caller picks, as functions cannot be compared.
    void ResisterEndTimeCallback(DateTime dateTime, CallBack callback, int id = 0);
    void UpdateEndTimeCallback(DateTime dateTime, CallBack callback, int id = 0);
    void UnresisterEndTimeCallback(DateTime dateTime, int id);

    static DateTime GetNextTargetTime(DateTime time, int min);
    // The text in the "en-US" pattern; absent or empty: now, to the whole second.
    DateTime GetNextTargetTime(const std::optional<std::string>& text, int min) const;

    // "hh:mm:ss" of what is left, whole days left out.
    static std::string CountdownText(std::chrono::microseconds left);

private:
    struct Due {
        int id;
        CallBack callBack;
    };
    engine::Task<void> RequestServerTime(CallBack successCallBack, CallBack failedCallBack);
    engine::Task<void> EndTimeCheck();
    engine::Task<void> CountdownTexts();
    void SetBase(DateTime base);
    void StartServerRoutines();
    void PublishTexts();

    DateTime nowTime{};
    double durationGetServerTime = 0;
    double timer = 0;
    bool clockRunning_ = false;
    bool dayCheck_ = false;
    bool routinesStarted_ = false;
    unsigned rememberedDay_ = 0;
    bool rememberedAM_ = false;
    CallBack onChangeDay, onChangeHalfDay;
    std::optional<std::string> remainTimeStringToEndDay, remainTimeStringToEndHalfDay;
    std::map<DateTime, std::vector<Due>> endTimeCallbackDict;
};

} // namespace Korvel
