// What the device keeps for the ranking: the best run of the last 24 h, counted as the ranking counts
// it, so that a run after midnight never displaces a better one played minutes before.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

#include "engine/prefs/Preferences.h"
#include "flow/DeviceRecord.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Modules.h"

namespace {

using namespace std::chrono_literals;
using Korvel::DateTime;
namespace DeviceRecord = Korvel::Tumbra::DeviceRecord;

// 23:50 UTC on 1 June 2024.
const DateTime kEvening = std::chrono::sys_days{std::chrono::June / 1 / 2024} + 23h + 50min;

class DeviceDayBest : public EngineTest {
protected:
    void Install(engine::World& world) override { enginetest::InstallAll(world); }
    void SetUp() override {
        EngineTest::SetUp();
        file_ = std::filesystem::temp_directory_path() /
                ("tumbra-device-record-" + std::to_string(::getpid()) + ".json");
        engine::Preferences::Instance().Open(file_);
        engine::Preferences::Instance().DeleteAll();
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove(file_);
    }

private:
    std::filesystem::path file_;
};

TEST_F(DeviceDayBest, IsTheBestRunOfTheLastDayNotOfTheCalendarDay) {
    struct Case {
        const char* name;
        int32_t next;
        std::chrono::microseconds after; // the next run, this long after a 100 kept at kEvening
        int32_t keptScore;
        bool keptIsTheNext;
    };
    for (const Case& c : {
             Case{"a lower run past midnight", 10, 10min, 100, false},
             Case{"a lower run exactly a day later", 10, 24h, 100, false},
             Case{"an equal run", 100, 1h, 100, false},
             Case{"a higher run", 120, 1h, 120, true},
             Case{"a lower run once the kept one is past a day", 10, 24h + 1ms, 10, true},
             Case{"a lower run two days later", 10, 48h, 10, true},
         }) {
        engine::Preferences::Instance().DeleteAll();
        DeviceRecord::KeepDayBest(100, kEvening);
        DeviceRecord::KeepDayBest(c.next, kEvening + c.after);
        const std::optional<Korvel::ScoreData> kept = DeviceRecord::DayBest();
        ASSERT_TRUE(kept) << c.name;
        // The ranking is sent the time the kept run was played.
        const DateTime playedAt = c.keptIsTheNext ? kEvening + c.after : kEvening;
        EXPECT_EQ(kept->ToString(), Korvel::ScoreData(c.keptScore, playedAt).ToString()) << c.name;
    }
}

TEST_F(DeviceDayBest, AFirstRunIsKeptAsItWasPlayed) {
    EXPECT_FALSE(DeviceRecord::DayBest());
    DeviceRecord::KeepDayBest(7, kEvening);
    ASSERT_TRUE(DeviceRecord::DayBest());
    EXPECT_EQ(DeviceRecord::DayBest()->ToString(), Korvel::ScoreData(7, kEvening).ToString());
}

} // namespace
