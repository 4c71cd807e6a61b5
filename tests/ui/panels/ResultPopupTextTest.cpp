// The result's texts: the new-record line in place of the score's description only when the run beat
// the stored best, the server time written in UTC to the minute whatever the device's zone, and the
// player's place on today's board as a place of the board's size.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "PanelsFixture.h"
#include "engine/ui/Text.h"
#include "ui/RankingPanel.h"
#include "ui/ResultPopup.h"

using namespace Korvel::Tumbra;

namespace {

class ResultPopupTextTest : public PanelsTest {
protected:
    // The result of a run of three coins, opened again after each change of its services.
    void Reopen() {
        if (result->IsOpen()) {
            result->ClosePopUp();
            Seconds(0.5);
        }
        ASSERT_FALSE(result->IsOpen());
        result->OpenPopUp();
        Step();
    }
    void RunOfThreeCoins() {
        StartRun();
        for (int i = 0; i < 3; ++i)
            Post(EventType::GetCoin);
        ShowResult();
        ASSERT_EQ(flow->BestPlayerScore(), 3);
    }
};

TEST_F(ResultPopupTextTest, TheNewRecordLineReplacesTheDescriptionOnlyWhenTheRunBeatTheStoredBest) {
    RunOfThreeCoins();
    const std::pair<int, bool> cases[] = {
        {0, true}, {2, true}, {3, false}, {4, false}}; // stored best, new record
    for (auto [stored, newRecord] : cases) {
        SCOPED_TRACE("stored best " + std::to_string(stored));
        result->storedBestScore = [stored = stored] { return stored; };
        Reopen();
        EXPECT_EQ(result->newRecordText->gameObject().activeSelf(), newRecord);
        EXPECT_EQ(result->scoreDescriptionText->gameObject().activeSelf(), !newRecord);
        EXPECT_EQ(result->bestScoreText->text(), "3");
        EXPECT_EQ(result->scoreText->text(), "3");
    }
}

// The device's time zone for the length of a test.
class DeviceZone {
public:
    explicit DeviceZone(const char* zone) {
        if (const char* was = std::getenv("TZ")) saved_ = was;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~DeviceZone() {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    DeviceZone(const DeviceZone&) = delete;
    DeviceZone& operator=(const DeviceZone&) = delete;

private:
    std::optional<std::string> saved_;
};

TEST_F(ResultPopupTextTest, TheTimeLineIsTheServerTimeInUtcToTheMinute) {
    const DeviceZone nineHoursAhead("KST-9"); // the line still reads UTC
    RunOfThreeCoins();
    const std::pair<int64_t, const char*> cases[] = {
        {1709622599, "UTC 2024-03-05 07:09"}, // 07:09:59: the seconds are dropped, not rounded
        {1704067199, "UTC 2023-12-31 23:59"}, // the last minute of a year, past noon
        {951829500, "UTC 2000-02-29 13:05"},  // a leap day, an hour past twelve
        {0, "UTC 1970-01-01 00:00"},
    };
    for (auto [seconds, text] : cases) {
        SCOPED_TRACE(text);
        result->nowTime = [seconds = seconds] {
            return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
        };
        Reopen();
        EXPECT_EQ(result->utcTimeText->text(), text);
    }
}

TEST(TodaysPlaceTest, ThePlaceIsAmongThePlayersOfTheDayAndNeverBeyondTheirCount) {
    const std::vector<int32_t> others{90, 50, 50, 20};
    struct Case {
        const char* name;
        int32_t run;
        int32_t myRecord; // on the board with the others when above 0
        bool pending;
        const char* text;
    } cases[] = {
        {"a run of 0, whatever the record", 0, 60, false, "not on today's board"},
        {"no record of the day", 30, 0, false, "not on today's board"},
        {"the record above the run keeps its place", 10, 60, false, "2nd of 5 today"},
        {"a tie is not pushed down", 10, 50, false, "2nd of 5 today"},
        {"above everyone", 5, 95, false, "1st of 5 today"},
        {"below everyone: the last place, the board's size", 3, 10, false, "5th of 5 today"},
        {"a written run counts once, not beside the record it beat", 95, 10, true, "1st of 5 today"},
        {"a first record of the day being written joins the board", 60, 0, true, "2nd of 5 today"},
        {"a written run below the record leaves the record", 30, 60, true, "2nd of 5 today"},
        {"a write that failed leaves the record's place", 95, 10, false, "5th of 5 today"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> scores(others.begin(), others.end());
        if (c.myRecord > 0) scores.insert(scores.end(), c.myRecord);
        TodaysBoard board{std::move(scores), c.myRecord, c.pending};
        const std::optional<BoardPlace> place = RankingPanel::PlaceOnBoard(c.run, board);
        EXPECT_EQ(RankingPanel::RankText(place), c.text);
        if (place) {
            EXPECT_LE(place->place, place->size);
        }
    }
    // Only the player's own record is taken out, not another player's equal one.
    EXPECT_EQ(RankingPanel::PlaceOnBoard(1, {{50, 50, 50}, 50, false}), (BoardPlace{1, 3}));
}

} // namespace
