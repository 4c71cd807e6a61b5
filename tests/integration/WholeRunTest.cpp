// A whole session as the autoplay bot plays it: boot, login, a run to its game over, a continue
// through a rewarded advertisement, the next game over and home, with the run's ranking record on
// the server afterwards.
#include "core/ManagerTable.h"
#include "flow/GameFlowManager.h"
#include "flow/RunRecorder.h"
#include "integration/LoginFixture.h"
#include "runners/AutoPlayer.h"

namespace integration {

TEST_F(LoginTest, BootToGameOverAContinueAndHomeLeaveTheRankingRecordOnTheServer) {
    Korvel::Tumbra::RunRecorder* recorder = nullptr;
    Korvel::BootSettings boot;
    boot.onInGameScene = [&](Korvel::Tumbra::InGameScene&) {
        engine::GameObject::Create("Bot").AddComponent<Korvel::Tumbra::AutoPlayer>().continuesLeft = 1;
        recorder = &engine::GameObject::Create("Recorder").AddComponent<Korvel::Tumbra::RunRecorder>();
    };
    Boot(boot);
    ASSERT_TRUE(PumpToTitle());
    ASSERT_EQ(outcome_, Outcome::InGame);
    const std::string uid = Uid();

    // The bot outlives any patience: after 15 s of each stretch of play a thorn reports the
    // runner's death, as the course would. Home after the continue: the first run has ended and the
    // title is back.
    double playingSince = -1;
    ASSERT_TRUE(PumpUntil(
        [&] {
            auto* flow = Korvel::Tumbra::ManagerTable::GameFlowManager();
            const bool playing = flow && flow->GameState() == Korvel::Tumbra::GameState::Start;
            if (!playing)
                playingSince = -1;
            else if (playingSince < 0)
                playingSince = engine::Time::time();
            else if (engine::Time::time() - playingSince > 15)
                Korvel::Tumbra::ManagerTable::EventManager()->PostNotification(
                    Korvel::Tumbra::EventType::DeadPlayer, nullptr, Korvel::Tumbra::DeadPlayerData{0});
            return recorder && !recorder->Runs().empty() && recorder->Runs().front().ended && TitleOpen();
        },
        600));
    const auto& run = recorder->Runs().front();
    EXPECT_EQ(run.continues, 1);
    EXPECT_EQ(recorder->Deaths(), 2);
    EXPECT_GT(run.score, 0);
    ASSERT_TRUE(PumpUntil([&] { return !Read("/ranking/" + uid + ".json", "TestRanking").is_null(); }, 30));
    const std::string record = Read("/ranking/" + uid + ".json", "TestRanking").get<std::string>();
    EXPECT_EQ(record.substr(0, record.find(',')), std::to_string(run.score));
    EXPECT_EQ(Read("/users/" + uid + "/state/bestScore.json", "TestUser"), run.score);
}

} // namespace integration
