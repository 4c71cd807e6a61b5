// The day's best run kept on the device reaches the ranking at the next login only while the
// ranking still counts it: a run older than a day would put a stale score on today's board.
#include <chrono>

#include "cloud/RankingManager.h"
#include "cloud/ScoreData.h"
#include "flow/DeviceRecord.h"
#include "integration/LoginFixture.h"

namespace integration {

namespace {

struct Kept {
    const char* name;
    std::chrono::minutes age; // how long before the login the run was played
    bool sent;
};

void PrintTo(const Kept& kept, std::ostream* out) {
    *out << kept.name;
}

} // namespace

class KeptDayBest : public LoginTest, public testing::WithParamInterface<Kept> {};

TEST_P(KeptDayBest, ReachesTheRankingWhileItCounts) {
    const Kept& kept = GetParam();
    const Korvel::DateTime playedAt =
        std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now()) - kept.age;
    Korvel::Tumbra::DeviceRecord::KeepDayBest(42, playedAt);

    Boot();
    ASSERT_TRUE(PumpToTitle());
    ASSERT_EQ(outcome_, Outcome::InGame);
    Korvel::RankingManager* ranking = Korvel::GlobalManagerTable::RankingManager();
    ASSERT_NE(ranking, nullptr);
    // A write the login started is done once the reload after it is.
    ASSERT_TRUE(PumpUntil([&] { return !ranking->IsLoadingDataBase(); }));

    const nlohmann::json stored = Read("/ranking/" + Uid() + ".json", "TestRanking");
    if (kept.sent)
        EXPECT_EQ(stored, Korvel::ScoreData(42, playedAt).ToString()) << "with the time it was played";
    else
        EXPECT_TRUE(stored.is_null()) << stored;
}

INSTANTIATE_TEST_SUITE_P(Login, KeptDayBest,
                         testing::Values(Kept{"PlayedLastNight", std::chrono::hours(23), true},
                                         Kept{"PlayedTheDayBefore", std::chrono::hours(25), false},
                                         Kept{"PlayedLastWeek", std::chrono::hours(7 * 24), false}),
                         [](const testing::TestParamInfo<Kept>& info) {
                             return std::string(info.param.name);
                         });

} // namespace integration
