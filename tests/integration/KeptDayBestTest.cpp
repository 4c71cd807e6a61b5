// The day's best runs kept on the device while offline reach the ranking at the next login, replayed
// by the verifier, only while the ranking still counts them: a run older than a day would put a
// stale score on today's board.
#include <chrono>

#include "cloud/RankingManager.h"
#include "engine/prefs/Preferences.h"
#include "integration/LoginFixture.h"
#include "protocol/RankingRecord.h"
#include "support/RecordedRun.h"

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

// The record as the device played it `age` ago: the time is no part of how the run plays.
std::string PlayedAgo(const Korvel::Tumbra::RunRecord& run, std::chrono::minutes age, int64_t& playedAt) {
    Korvel::Tumbra::RunRecord then = run;
    then.playedAtMs = playedAt = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     (std::chrono::system_clock::now() - age).time_since_epoch())
                                     .count();
    return then.ToLine();
}

} // namespace

class KeptDayBest : public LoginTest, public testing::WithParamInterface<Kept> {};

TEST_P(KeptDayBest, ReachesTheRankingVerifiedWhileItCounts) {
    const Kept& kept = GetParam();
    const auto played = testsupport::PlayRecordedRun(7);
    ASSERT_TRUE(played);
    int64_t playedAt = 0;
    Korvel::RunSubmission run = testsupport::SubmissionOf(PlayedAgo(*played, kept.age, playedAt), "-kept");
    // A worse run kept beside it: only the best one is submitted, the other would not be ranked.
    Korvel::RunSubmission worse = run;
    worse.score = 1;
    engine::Preferences::Instance().SetString(Korvel::RankingManager::KeyKeptRuns,
                                              nlohmann::json::array({run.ToJson(), worse.ToJson()}).dump());

    Boot();
    ASSERT_TRUE(PumpToTitle());
    ASSERT_EQ(outcome_, Outcome::InGame);
    Korvel::RankingManager* ranking = Korvel::GlobalManagerTable::RankingManager();
    ASSERT_NE(ranking, nullptr);
    EXPECT_TRUE(Korvel::RankingManager::KeptSubmissions().empty()) << "taken from the device";
    const std::string at = "/submissions/" + Uid() + ".json";
    if (kept.sent) {
        ASSERT_TRUE(PumpUntil([&] { return Read(at, "TestRanking").value("state", "") == "accepted"; }, 60));
        EXPECT_EQ(Read("/ranking/" + Uid() + ".json", "TestRanking"),
                  tumbra::protocol::FormatRankingRecord({played->result.score, playedAt}))
            << "the replayed score with the time it was played";
        ASSERT_TRUE(PumpUntil([&] { return ranking->MyScoreData().Score() == played->result.score; }));
    } else {
        PumpSeconds(2);
        EXPECT_TRUE(Read(at, "TestRanking").is_null());
        EXPECT_TRUE(Read("/ranking/" + Uid() + ".json", "TestRanking").is_null());
    }
}

INSTANTIATE_TEST_SUITE_P(Login, KeptDayBest,
                         testing::Values(Kept{"PlayedLastNight", std::chrono::hours(23), true},
                                         Kept{"PlayedTheDayBefore", std::chrono::hours(25), false},
                                         Kept{"PlayedLastWeek", std::chrono::hours(7 * 24), false}),
                         [](const testing::TestParamInfo<Kept>& info) {
                             return std::string(info.param.name);
                         });

} // namespace integration
