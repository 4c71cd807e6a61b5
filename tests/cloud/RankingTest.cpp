// The one-day ranking: reading records, the day window, places, and the player's write.
#include "CloudFixture.h"
#include "cloud/CultureDateTime.h"
#include "cloud/ScoreData.h"
#include "engine/log/Log.h"

using namespace cloudtest;
using Korvel::ScoreData;

namespace {
constexpr int64_t kNoon = 1717243200000; // 2024-06-01 12:00:00 UTC
constexpr int64_t kHour = 3600000;
// Builds a board entry the way the database stores it, score and milliseconds joined by a comma:
// Record(10, kNoon - kHour) gives "10,1717239600000".
std::string Record(int score, int64_t millis) {
    return std::to_string(score) + "," + std::to_string(millis);
}
} // namespace

// Each row holds a stored text, the score and the presence of a time that must come out of it, and
// the error it must log. A null error leaves the log unchecked, as for "5,soon", which keeps its
// score but has no time. The two fields are read separately: "x,1717243200000" loses its score and
// keeps its time, while a text without exactly two fields loses both. 99999999999 does not fit a
// 32-bit int and counts as a bad score.
TEST(ScoreRecord, TextsOfTheWrongShapeAreLoggedAndReadAsScoreZero) {
    struct Case {
        const char* text;
        int score;
        bool hasTime;
        const char* error;
    };
    for (const Case& c :
         {Case{"57,1717243200000", 57, true, nullptr}, Case{"-3,0", -3, true, nullptr},
          Case{"15", 0, false, "Not Collect Format"}, Case{"1,2,3", 0, false, "Not Collect Format"},
          Case{"x,1717243200000", 0, true, "Not Collect Score Format"}, Case{"5,soon", 5, false, nullptr},
          Case{"99999999999,1", 0, true, "Not Collect Score Format"}}) {
        // A new capture for each row, so an error logged for one text cannot satisfy the check of
        // the next.
        engine::LogCapture log;
        ScoreData record{std::string(c.text)};
        EXPECT_EQ(record.Score(), c.score) << c.text;
        // Earliest is what a record holds when no time was read. The epoch itself is a real time,
        // so "-3,0" counts as having one.
        EXPECT_EQ(record.LastUpdateTime() != Korvel::CultureDateTime::Earliest(), c.hasTime) << c.text;
        if (c.error) {
            EXPECT_TRUE(log.Contains(c.error, engine::LogLevel::Error)) << c.text;
        }
    }
    EXPECT_EQ(ScoreData(57, Korvel::Helper::ConvertFromUnixTimestamp(kNoon)).ToString(), "57,1717243200000");
}

// The board is filled first by handing snapshots straight to the load callback, then by real loads
// from the test server. The direct calls allow exact times at the edge of the window, and the
// loads show the loading flag and the refused write.
TEST_F(CloudTest, TheBoardKeepsOneDaySortsAndPlacesScores) {
    StartCloud();
    const std::string me = SignIn();
    auto* time = Korvel::GlobalManagerTable::TimeManager();
    auto* ranking = Korvel::GlobalManagerTable::RankingManager();
    eng().Step(); // Start: the test switch picks "TestRanking"
    ASSERT_EQ(ranking->TargetKey(), "TestRanking");

    // The window and the records' shapes, read at noon exactly.
    const nlohmann::json board = {{"a", Record(10, kNoon - kHour)},
                                  {"b", Record(30, kNoon - kHour)},
                                  {"edge", Record(40, kNoon - 24 * kHour)},
                                  {"gone", Record(50, kNoon - 24 * kHour - 1)},
                                  {"bad", "15"},
                                  {"worse", "1,2,3"},
                                  {"number", 77},
                                  {"noscore", "x,1717243200000"},
                                  {me, Record(70, kNoon - 25 * kHour)}};
    // The window is measured back from this clock, and no frame is stepped before the callback, so
    // "edge" is exactly 24 hours old and "gone" one millisecond more.
    time->SetNowTime(kNoon);
    bool called = false;
    // The callback does its work before it returns, so the list can be checked without pumping.
    ranking->LoadRankingCallBack({"ranking", true, board.dump()}, [&] { called = true; });
    EXPECT_TRUE(called);
    std::vector<int> scores;
    for (const auto& r : ranking->ScoreDataList())
        scores.push_back(r.Score());
    // edge (exactly a day old) stays, gone goes; my stale record is in with 0; "x,..." counts as 0.
    EXPECT_EQ(scores, (std::vector<int>{40, 30, 10, 0, 0}));
    EXPECT_EQ(ranking->MyScoreData().Score(), 0);
    EXPECT_TRUE(ranking->IsNewBestScore(1));
    // A snapshot of a missing node empties the list left by the call before, and a null callback
    // is accepted. On an empty board a score of 1 takes first place.
    ranking->LoadRankingCallBack({"ranking", false, "null"}, nullptr);
    EXPECT_EQ(ranking->ScoreDataListCount(), 0);
    EXPECT_EQ(ranking->GetMyRanking(1), 1);

    // Three other users and nobody else, loaded from the server: the places of the examples.
    Write("/ranking.json", "TestRanking",
          {{"a", Record(10, kNoon - kHour)},
           {"b", Record(30, kNoon - kHour)},
           {"c", Record(20, kNoon - kHour)}});
    bool loaded = false;
    ranking->LoadDataBase([&] { loaded = true; });
    // The flag is up as soon as LoadDataBase returns; the records arrive only while frames are
    // pumped.
    EXPECT_TRUE(ranking->IsLoadingDataBase());
    ASSERT_TRUE(PumpUntil([&] { return loaded && !ranking->IsLoadingDataBase(); }));
    EXPECT_EQ(ranking->ScoreDataListCount(), 3);
    // A place is one more than the number of higher scores. Against 30, 20 and 10, a 25 has one
    // above it and is second, a 30 shares first place with its equal, and a 5 is fourth.
    EXPECT_EQ(ranking->GetMyRanking(25), 2);
    EXPECT_EQ(ranking->GetMyRanking(30), 1);
    EXPECT_EQ(ranking->GetMyRanking(5), 4);

    // The player's own write of a record is refused: only the verifier ranks a run.
    time->SetNowTime(kNoon);
    engine::LogCapture saves;
    // The refusal shows only in the log and in the loading flag going down again, so the database
    // is read as well to prove that no record was stored.
    ranking->UpdateRanking(57);
    ASSERT_TRUE(PumpUntil([&] { return !ranking->IsLoadingDataBase(); }));
    EXPECT_TRUE(saves.Contains("Save Fail", engine::LogLevel::Info));
    EXPECT_TRUE(Read("/ranking/" + me + ".json", "TestRanking").is_null());
    // The verifier's record at noon, then the reload that takes it in.
    Write("/ranking/" + me + ".json", "TestRanking",
          ScoreData(57, Korvel::Helper::ConvertFromUnixTimestamp(kNoon)).ToString());
    ranking->LoadDataBase(nullptr);
    EXPECT_EQ(ranking->MyScoreData().Score(), 0) << "until the reload";
    ASSERT_TRUE(
        PumpUntil([&] { return ranking->MyScoreData().Score() == 57 && !ranking->IsLoadingDataBase(); }));
    EXPECT_EQ(ranking->GetMyRanking(57), 1);
    // Equalling the stored 57 is not a new best; the score has to be higher.
    EXPECT_FALSE(ranking->IsNewBestScore(57));
}

namespace {
Korvel::RunSubmission ARun(int32_t score, int64_t playedAt) {
    Korvel::RunSubmission run;
    run.record = "tumbra-run of " + std::to_string(score);
    run.score = score;
    run.rounds = 3;
    run.playedAtMs = playedAt;
    return run;
}
} // namespace

// The test plays the verifier: it waits for the submission to reach the database, writes a verdict
// onto the same node, and pumps until the ranking manager has noticed it.
TEST_F(CloudTest, ASubmittedRunIsFollowedToItsVerdictAndOnlyARankedOneChangesTheBoard) {
    StartCloud();
    const std::string me = SignIn();
    auto* time = Korvel::GlobalManagerTable::TimeManager();
    auto* ranking = Korvel::GlobalManagerTable::RankingManager();
    eng().Step();
    time->SetNowTime(kNoon);
    const std::string node = "/submissions/" + me + ".json";
    // The verifier's part, played by the test: the verdict on the pending node, and the record.
    auto judge = [&](bool accepted, bool ranked, int32_t score) {
        nlohmann::json submitted = Read(node, "TestRanking");
        // The node must hold a submission not judged yet, so each call needs a new SubmitRun that
        // has already arrived.
        EXPECT_EQ(submitted["state"], "pending");
        Korvel::SubmissionVerdict verdict;
        verdict.accepted = accepted;
        verdict.ranked = ranked;
        verdict.score = score;
        verdict.reason = accepted ? "" : "the claimed result differs from the replay's";
        // Merging keeps the fields of the submission that the verdict does not set, so the node
        // still tells which run was judged.
        submitted.update(verdict.ToJson());
        // The record goes in before the verdict. The manager reloads the board by itself once it
        // sees a ranked verdict, and a record written later could miss that load.
        if (ranked) Write("/ranking/" + me + ".json", "TestRanking", Record(score, kNoon));
        Write(node, "TestRanking", submitted);
    };

    ranking->SubmitRun(ARun(40, kNoon));
    // The state changes inside SubmitRun, before the submission has reached the database.
    EXPECT_EQ(ranking->LastRunCheck(), Korvel::RunCheck::Checking);
    ASSERT_TRUE(PumpUntil([&] { return Read(node, "TestRanking").is_object(); }));
    const nlohmann::json written = Read(node, "TestRanking");
    EXPECT_EQ(written["score"], 40);
    EXPECT_EQ(written["playedAt"], kNoon);
    EXPECT_EQ(written["id"].get<std::string>().size(), 20u) << "a push key of the device";
    judge(true, true, 40);
    ASSERT_TRUE(PumpUntil([&] { return ranking->LastRunCheck() == Korvel::RunCheck::Verified; }));
    ASSERT_TRUE(
        PumpUntil([&] { return ranking->MyScoreData().Score() == 40 && !ranking->IsLoadingDataBase(); }));

    // A refused run: the player sees so, and the board keeps the verified record.
    ranking->SubmitRun(ARun(10000, kNoon));
    // The node still holds the first run with its verdict, so waiting for any object would succeed
    // at once and judge would find a state other than "pending". The new score tells the two
    // submissions apart.
    ASSERT_TRUE(PumpUntil([&] { return Read(node, "TestRanking").value("score", 0) == 10000; }));
    judge(false, false, 0);
    ASSERT_TRUE(PumpUntil([&] { return ranking->LastRunCheck() == Korvel::RunCheck::Rejected; }));
    EXPECT_EQ(ranking->LastVerdict()->reason, "the claimed result differs from the replay's");
    EXPECT_EQ(ranking->MyScoreData().Score(), 40);
    ranking->ForgetLastCheck();
    EXPECT_EQ(ranking->LastRunCheck(), Korvel::RunCheck::None);
    EXPECT_TRUE(Korvel::RankingManager::KeptSubmissions().empty());
}

TEST_F(CloudTest, RunsThatCannotBeSubmittedAreKeptOnTheDeviceTheDaysBestFirst) {
    // No sign-in: offline.
    StartCloud();
    auto* time = Korvel::GlobalManagerTable::TimeManager();
    auto* ranking = Korvel::GlobalManagerTable::RankingManager();
    eng().Step();
    time->SetNowTime(kNoon);
    // The runs come in mixed order, so the result cannot rest on the order of submission. At noon
    // the 90 is 25 hours old and goes despite its score, the 50 is 23 hours old and stays, and the
    // 10 is the newest but falls out as fourth best.
    for (const auto& [score, age] : std::vector<std::pair<int32_t, int64_t>>{
             {20, kHour}, {90, 25 * kHour}, {30, 2 * kHour}, {10, 0}, {50, 23 * kHour}})
        ranking->SubmitRun(ARun(score, kNoon - age));
    EXPECT_EQ(ranking->LastRunCheck(), Korvel::RunCheck::Offline);
    // The one of more than a day ago goes, and of the rest the best three stay.
    std::vector<int32_t> kept;
    for (const Korvel::RunSubmission& run : Korvel::RankingManager::KeptSubmissions())
        kept.push_back(run.score);
    EXPECT_EQ(kept, (std::vector<int32_t>{50, 30, 20}));

    // Online again: the best is submitted, the rest would not beat it.
    const std::string me = SignIn();
    ranking->SubmitKeptRuns();
    // The kept runs are cleared before SubmitKeptRuns returns, while the best one is still on its
    // way to the database.
    EXPECT_TRUE(Korvel::RankingManager::KeptSubmissions().empty());
    ASSERT_TRUE(PumpUntil([&] { return Read("/submissions/" + me + ".json", "TestRanking").is_object(); }));
    EXPECT_EQ(Read("/submissions/" + me + ".json", "TestRanking")["score"], 50);
}
