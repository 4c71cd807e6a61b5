// The server clock and what rests on it.
#include "CloudFixture.h"
#include "cloud/CultureDateTime.h"
#include "services/GlobalAnalyticsManager.h"

using namespace cloudtest;
using namespace std::chrono;
using Korvel::DateTime;
using Korvel::GlobalTimeManager;
using Korvel::Helper;

namespace {
// Makes a UTC time from calendar parts. The clock parts are added as plain durations, so an hour
// of 24 would run into the next day.
DateTime At(int y, unsigned mo, unsigned d, int h, int mi, int s = 0) {
    return DateTime(sys_days(year{y} / mo / d)) + hours(h) + minutes(mi) + seconds(s);
}
} // namespace

TEST_F(CloudTest, TheClockStartsFromTheTimeEndpointAndRunsOnRealTime) {
    auto& go = Korvel::MakeCloudObject(SettingsFor(server_.Get().BaseUrl()));
    auto* time = go.GetComponent<GlobalTimeManager>();
    auto& analytics = engine::GameObject::Create("Analytics").AddComponent<Korvel::GlobalAnalyticsManager>();
    // Connected before the request, because the session is taken from the reading that
    // GetServerTime brings in.
    time->onSessionId = Korvel::SessionIdForAnalytics();
    bool got = false;
    // The system clock's tick differs between platforms, so its time is cut to microseconds before
    // the conversion.
    const int64_t before = Helper::ConvertToUnixTimestamp(floor<microseconds>(system_clock::now()));
    time->GetServerTime([&] { got = true; });
    ASSERT_TRUE(PumpUntil([&] { return got; }));
    const int64_t read = Helper::ConvertToUnixTimestamp(time->NowTime());
    // The server runs on this machine, so both clocks agree; the five seconds leave room for the
    // request and the frames pumped meanwhile.
    EXPECT_NEAR(static_cast<double>(read), static_cast<double>(before), 5000.0);
    // The analytics session is the reading the clock started from.
    EXPECT_NEAR(static_cast<double>(analytics.SessionId()), static_cast<double>(read), 1000.0);
    EXPECT_TRUE(time->RemainTimeStringToEndDay().has_value());

    // 1717243200000 is noon: not morning; five seconds of real time later it reads 12:00:05.
    time->SetNowTime(1717243200000);
    EXPECT_EQ(time->NowTime(), At(2024, 6, 1, 12, 0));
    // Noon itself already belongs to the second half of the day.
    EXPECT_FALSE(time->IsAM());
    eng().StepSeconds(5);
    EXPECT_NEAR(static_cast<double>(Helper::ConvertToUnixTimestamp(time->NowTime())), 1717243205000.0, 20.0);
}

// The address has no server behind it. The success callback must stay silent, so the test waits
// for the log line instead.
TEST_F(CloudTest, NoAnswerFromTheTimeEndpointLeavesTheDeviceClockAndNoSuccess) {
    auto& go = Korvel::MakeCloudObject(SettingsFor("http://127.0.0.1:1", 0.5));
    auto* time = go.GetComponent<GlobalTimeManager>();
    engine::LogCapture log;
    bool got = false;
    time->GetServerTime([&] { got = true; });
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("Failed get server time"); }));
    EXPECT_FALSE(got);
    EXPECT_TRUE(log.Contains("Network error - code : "));
}

// The clock is set just short of a boundary and frames carry it across. Setting it is no change in
// itself: the jump from the present to 2024 adds nothing to either count.
TEST_F(CloudTest, HalfDayAndDayChangesAndEndTimeCallbacksRunOnce) {
    auto& go = Korvel::MakeCloudObject(SettingsFor(server_.Get().BaseUrl()));
    auto* time = go.GetComponent<GlobalTimeManager>();
    eng().Step();
    int day = 0, half = 0;
    time->SetOnChangeDay([&] { ++day; });
    time->SetOnChangeHalfDay([&] { ++half; });
    time->SetNowTime(Helper::ConvertToUnixTimestamp(At(2024, 6, 1, 11, 59, 59) + milliseconds(500)));
    EXPECT_TRUE(time->IsAM());
    // 11:59:59.5 plus 0.6 seconds is 12:00:00.1, which crosses noon but not midnight.
    eng().StepSeconds(0.6);
    EXPECT_FALSE(time->IsAM());
    EXPECT_EQ(half, 1);
    EXPECT_EQ(day, 0);

    time->SetNowTime(Helper::ConvertToUnixTimestamp(At(2024, 6, 1, 23, 59, 59)));
    // 23:59:59 plus 1.5 seconds is half a second into June 2. Midnight ends a day and a half day
    // alike, so both counts go up by one.
    eng().StepSeconds(1.5);
    EXPECT_EQ(day, 1);
    EXPECT_EQ(half, 2);

    // The end-time check runs once the server time is known; a past moment runs at the next pass.
    bool got = false;
    time->GetServerTime([&] { got = true; });
    ASSERT_TRUE(PumpUntil([&] { return got; }));
    std::vector<int> ran;
    const DateTime past = time->NowTime() - seconds(1);
    // Three callbacks share one moment and differ by their last argument, which is what lets one
    // of them be removed alone.
    time->ResisterEndTimeCallback(
        past, [&] { ran.push_back(1); }, 1);
    time->ResisterEndTimeCallback(
        past, [&] { ran.push_back(2); }, 2);
    time->ResisterEndTimeCallback(
        past, [&] { ran.push_back(3); }, 3);
    time->UnresisterEndTimeCallback(past, 3);
    // Nothing is registered for this moment, so the call removes nothing; callback 1 still runs,
    // since the time has to match as well as the number.
    time->UnresisterEndTimeCallback(past + hours(1), 1);
    eng().StepSeconds(1.1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    // A second wait of the same length shows that a callback is dropped once it has run, although
    // its moment stays in the past.
    eng().StepSeconds(1.1);
    EXPECT_EQ(ran.size(), 2u);
}

TEST(TimeHelpers, NextTargetTimesCountdownsAndConversions) {
    struct Case {
        DateTime time;
        int min;
        DateTime next;
    };
    // The next target is the next multiple of the minutes counted from midnight, and no later than
    // the coming midnight. 10:07 with 15 gives 10:15; 10:15 itself gives 10:30, as the target is
    // strictly later. From 23:50 the next quarter is midnight. Zero, and 2000, which is more than
    // the 1440 minutes of a day, also give midnight.
    for (const Case& c : {Case{At(2024, 6, 1, 10, 7), 15, At(2024, 6, 1, 10, 15)},
                          Case{At(2024, 6, 1, 23, 50), 15, At(2024, 6, 2, 0, 0)},
                          Case{At(2024, 6, 1, 10, 7), 0, At(2024, 6, 2, 0, 0)},
                          Case{At(2024, 6, 1, 10, 15), 15, At(2024, 6, 1, 10, 30)},
                          Case{At(2024, 6, 1, 10, 7), 2000, At(2024, 6, 2, 0, 0)}})
        EXPECT_EQ(GlobalTimeManager::GetNextTargetTime(c.time, c.min), c.next) << c.min;

    const auto left = hours(3) + minutes(25) + seconds(10) + milliseconds(400);
    EXPECT_EQ(GlobalTimeManager::CountdownText(left), "03:25:10");
    // 410 milliseconds less leaves 03:25:09.99, which reads 09: fractions are cut, not rounded.
    EXPECT_EQ(GlobalTimeManager::CountdownText(left - milliseconds(410)), "03:25:09");
    // Whole days are dropped, so 25 hours reads as one.
    EXPECT_EQ(GlobalTimeManager::CountdownText(hours(25)), "01:00:00");

    // The round trip must be exact on both sides of the epoch. -1 is the millisecond just before
    // it, which a conversion cutting toward zero could lose.
    for (int64_t n : {int64_t{0}, int64_t{1717243200000}, int64_t{-1}, int64_t{253402300799999},
                      int64_t{-62135596800000}})
        EXPECT_EQ(Helper::ConvertToUnixTimestamp(Helper::ConvertFromUnixTimestamp(n)), n);
    // The second argument is in seconds: 1000 + 1.5 * 1000 = 2500.
    EXPECT_EQ(Helper::GetFutureTimestamp(1000, 1.5f), 2500);

    // Month, day and hour have no leading zero, while minutes and seconds have two digits. On the
    // 12-hour clock both noon and midnight are written as 12.
    EXPECT_EQ(Korvel::CultureDateTime::Format(At(2024, 6, 1, 12, 0)), "6/1/2024 12:00:00 PM");
    EXPECT_EQ(Korvel::CultureDateTime::Format(At(2024, 6, 1, 0, 5, 9)), "6/1/2024 12:05:09 AM");
    EXPECT_EQ(Korvel::CultureDateTime::Parse("6/1/2024 12:05:09 AM"), At(2024, 6, 1, 0, 5, 9));
    // The whole text must fit: nothing at all, a month of 13, an hour of 13 beside PM, and text
    // after the end each give no value instead of a corrected one.
    for (const char* bad : {"", "13/1/2024 1:00:00 PM", "6/1/2024 13:00:00 PM", "6/1/2024 1:00:00 PM x"})
        EXPECT_FALSE(Korvel::CultureDateTime::Parse(bad).has_value()) << bad;
}
