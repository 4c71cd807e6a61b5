/*
 * Keeps a clock made of a base moment and the real time passed since it was set. GetServerTime or
 * SetNowTime sets the base, and Update refreshes the passed time once a frame, so NowTime moves in
 * frame steps. An answer from the server also starts two endless routines, one for the registered
 * moments and one for the countdown texts. Days and half days are cut in UTC.
 */
#include "cloud/GlobalTimeManager.h"

#include <charconv>
#include <cmath>

#include "cloud/CultureDateTime.h"
#include "engine/net/HttpRequest.h"
#include "engine/task/Task.h"
#include "engine/time/Time.h"
#include "util/Utils.h"

namespace Korvel {

namespace {

using namespace std::chrono;
using Category = Utils::LogCategory;

DateTime DeviceNow() {
    return floor<microseconds>(system_clock::now());
}

std::optional<int64_t> ParseMillis(const std::string& body) {
    int64_t value = 0;
    const char* begin = body.data();
    const char* end = body.data() + body.size();
    auto result = std::from_chars(begin, end, value);
    // The whole body has to be the number: "1700000000000" passes, while a trailing newline, an
    // empty body or a value beyond int64_t gives none.
    if (result.ec != std::errc() || result.ptr != end || begin == end) return std::nullopt;
    return value;
}

} // namespace

void GlobalTimeManager::Awake() {
    nowTime = DeviceNow();
}

void GlobalTimeManager::Update() {
    if (!clockRunning_) return;
    timer = engine::Time::realtimeSinceStartup() - durationGetServerTime;
    if (!dayCheck_) return;
    const DateTime now = NowTime();
    const unsigned day = static_cast<unsigned>(year_month_day(floor<days>(now)).day());
    // Only the day of the month is compared. At midnight the day and the half day both change, and
    // onChangeDay runs first in that frame.
    if (day != rememberedDay_) {
        rememberedDay_ = day;
        if (onChangeDay) onChangeDay();
    }
    const bool am = IsAM();
    if (am != rememberedAM_) {
        rememberedAM_ = am;
        if (onChangeHalfDay) onChangeHalfDay();
    }
}

DateTime GlobalTimeManager::NowTime() const {
    return nowTime + duration_cast<microseconds>(duration<double>(timer));
}

DateTime GlobalTimeManager::TodayStartTime() const {
    return DateTime(floor<days>(NowTime()));
}

DateTime GlobalTimeManager::TodayEndTime() const {
    return TodayStartTime() + days(1);
}

DateTime GlobalTimeManager::TodayHalfTime() const {
    return TodayStartTime() + hours(12);
}

bool GlobalTimeManager::IsAM() const {
    // Strict, so noon itself already counts as afternoon.
    return TodayHalfTime() - NowTime() > microseconds(0);
}

microseconds GlobalTimeManager::RemainToEndHalfDay() const {
    return (IsAM() ? TodayHalfTime() : TodayEndTime()) - NowTime();
}

void GlobalTimeManager::SetBase(DateTime base) {
    // Base and timer change together: with a timer left at 40, NowTime would run 40 seconds ahead
    // until the next Update.
    durationGetServerTime = engine::Time::realtimeSinceStartup();
    timer = 0;
    nowTime = base;
    clockRunning_ = true;
}

void GlobalTimeManager::SetNowTime(int64_t timestamp) {
    SetBase(timestamp == 0 ? DeviceNow() : Helper::ConvertFromUnixTimestamp(timestamp));
    // The remembered values are filled only the first time. A later setting that lands on another
    // day is then seen by Update as a change and reaches onChangeDay.
    if (!dayCheck_) {
        dayCheck_ = true;
        rememberedDay_ = static_cast<unsigned>(year_month_day(floor<days>(NowTime())).day());
        rememberedAM_ = IsAM();
    }
    Utils::MakeLog(Category::OUTGAME, "Now datetime is - " + CultureDateTime::Format(nowTime));
}

void GlobalTimeManager::GetServerTime(CallBack successCallBack, CallBack failedCallBack) {
    StartRoutine([this, successCallBack, failedCallBack] {
        return RequestServerTime(successCallBack, failedCallBack);
    });
}

engine::Task<void> GlobalTimeManager::RequestServerTime(CallBack successCallBack, CallBack failedCallBack) {
    auto request = engine::HttpRequest::Get(timeUrl + "/time");
    request->SetTimeout(timeoutSeconds);
    request->Send();
    while (!request->IsDone())
        co_await engine::NextFrame();
    // Only status 0 takes the failure path, which does not turn on the day check or the routines.
    // Any other status goes on to successCallBack, even when the body is not a number.
    if (request->Status() == 0) {
        Utils::MakeLog(Category::COMMON, "Network error - code : " + request->Error());
        Utils::MakeLog(Category::COMMON, "Failed get server time");
        // The device's clock, in UTC like the server's, so ranking times stay comparable.
        SetBase(DeviceNow());
        if (failedCallBack) failedCallBack();
        co_return;
    }
    // An answer that is not a number (an error page) counts as the device's time.
    const int64_t value = ParseMillis(request->Body()).value_or(Helper::ConvertToUnixTimestamp(DeviceNow()));
    if (onSessionId) onSessionId(value);
    SetBase(Helper::ConvertFromUnixTimestamp(value));
    if (!dayCheck_) {
        dayCheck_ = true;
        rememberedDay_ = static_cast<unsigned>(year_month_day(floor<days>(NowTime())).day());
        rememberedAM_ = IsAM();
    }
    StartServerRoutines();
    Utils::MakeLog(Category::COMMON, "Success get server time - UTC " + CultureDateTime::Format(nowTime));
    if (successCallBack) successCallBack();
}

void GlobalTimeManager::StartServerRoutines() {
    // GetServerTime may be called again; since the routines never end, a second start would double
    // them.
    if (routinesStarted_) return;
    routinesStarted_ = true;
    StartRoutine([this] { return EndTimeCheck(); });
    StartRoutine([this] { return CountdownTexts(); });
}

engine::Task<void> GlobalTimeManager::EndTimeCheck() {
    while (true) {
        std::vector<std::vector<Due>> due;
        const DateTime now = NowTime();
        for (auto it = endTimeCallbackDict.begin(); it != endTimeCallbackDict.end();) {
            // A moment equal to now waits for the next pass. Due lists leave the map before any
            // callback runs, so callbacks can register or remove moments without disturbing this
            // loop.
            if (it->first - now < microseconds(0)) {
                due.push_back(std::move(it->second));
                it = endTimeCallbackDict.erase(it);
            } else {
                ++it;
            }
        }
        // The moments from the last collected to the first; a moment's callbacks as registered.
        for (auto moment = due.rbegin(); moment != due.rend(); ++moment)
            for (const Due& entry : *moment)
                if (entry.callBack) entry.callBack();
        co_await engine::WaitSeconds(0.5);
    }
}

void GlobalTimeManager::PublishTexts() {
    remainTimeStringToEndDay = CountdownText(TodayEndTime() - NowTime());
    remainTimeStringToEndHalfDay = CountdownText(RemainToEndHalfDay());
}

engine::Task<void> GlobalTimeManager::CountdownTexts() {
    PublishTexts();
    const double left = duration<double>(TodayEndTime() - NowTime()).count();
    // Sleeps until just past the next whole second: with 100.30 s left it waits 0.31, and at about
    // 99.99 the text drops to 99 s. Later updates then fall just after a change.
    co_await engine::WaitRealSeconds(left - std::floor(left) + 0.01);
    while (true) {
        PublishTexts();
        co_await engine::WaitRealSeconds(1.0);
    }
}

std::string GlobalTimeManager::CountdownText(microseconds left) {
    // Negative time shows as zero and fractions are cut. 1 day 01:01:01.9 gives "01:01:01", and
    // exactly one day gives "00:00:00".
    const auto s = floor<seconds>(left < microseconds(0) ? microseconds(0) : left);
    const hh_mm_ss<seconds> parts(s % days(1));
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(parts.hours().count()),
                  static_cast<int>(parts.minutes().count()), static_cast<int>(parts.seconds().count()));
    return text;
}

void GlobalTimeManager::ResisterEndTimeCallback(DateTime dateTime, CallBack callback, int id) {
    endTimeCallbackDict[dateTime].push_back({id, std::move(callback)});
}

void GlobalTimeManager::UpdateEndTimeCallback(DateTime dateTime, CallBack callback, int id) {
    // Replaces the whole list of that moment, callbacks under other ids included.
    endTimeCallbackDict[dateTime] = {{id, std::move(callback)}};
}

void GlobalTimeManager::UnresisterEndTimeCallback(DateTime dateTime, int id) {
    auto it = endTimeCallbackDict.find(dateTime);
    if (it == endTimeCallbackDict.end()) return;
    auto& list = it->second;
    for (auto entry = list.begin(); entry != list.end(); ++entry) {
        // Only the first match goes. The loop must stop here, as erase invalidates the iterator.
        if (entry->id == id) {
            list.erase(entry);
            break;
        }
    }
}

DateTime GlobalTimeManager::GetNextTargetTime(DateTime time, int min) {
    const DateTime start(floor<days>(time));
    // Slots are counted from midnight, and a time on a slot moves to the next: 10:00 with 30 gives
    // 10:30. With 420 the slots are 07:00, 14:00 and 21:00, so 22:00 falls through to the next
    // midnight, as does any min outside 1 to 1440.
    if (min > 0 && min <= 1440) {
        for (int k = 1; k <= 1440 / min; ++k) {
            const DateTime candidate = start + minutes(k * min);
            if (candidate > time) return candidate;
        }
    }
    return start + days(1);
}

DateTime GlobalTimeManager::GetNextTargetTime(const std::optional<std::string>& text, int min) const {
    if (!text || text->empty()) return GetNextTargetTime(DateTime(floor<seconds>(NowTime())), min);
    // Text that cannot be parsed counts as now.
    return GetNextTargetTime(CultureDateTime::Parse(*text).value_or(NowTime()), min);
}

} // namespace Korvel
