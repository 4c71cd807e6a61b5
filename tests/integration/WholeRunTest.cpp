// A whole session as the autoplay bot plays it: boot, login, a run to its game over, a continue
// through a rewarded advertisement, the next game over and home. The test ends the runs by deaths
// that the course never caused, so the verifier, replaying them, refuses to rank them.
#include "bot/AutoPlayer.h"
#include "core/ManagerTable.h"
#include "flow/GameFlowManager.h"
#include "flow/RunKeeper.h"
#include "flow/RunRecorder.h"
#include "integration/LoginFixture.h"

namespace integration {

TEST_F(LoginTest, BootToGameOverAContinueAndHomeSubmitTheRunAndAForcedDeathIsNotRanked) {
    Korvel::Tumbra::RunRecorder* recorder = nullptr;
    Korvel::BootSettings boot;
    boot.onInGameScene = [&](Korvel::Tumbra::InGameScene&) {
        engine::GameObject::Create("Bot").AddComponent<Korvel::Tumbra::AutoPlayer>().continuesLeft = 1;
        recorder = &engine::GameObject::Create("Recorder").AddComponent<Korvel::Tumbra::RunRecorder>();
        // As the program does: the keeper holds the run's record, which the game over submits.
        engine::GameObject::Create("Keeper").AddComponent<Korvel::Tumbra::RunKeeper>();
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
    // A copy: the session plays on while the verdict is awaited.
    const auto run = recorder->Runs().front();
    EXPECT_EQ(run.continues, 1);
    EXPECT_EQ(recorder->Deaths(), 2);
    EXPECT_GT(run.score, 0);
    auto verdict = [&] { return Read("/submissions/" + uid + ".json", "TestRanking").value("state", ""); };
    ASSERT_TRUE(PumpUntil([&] { return verdict() == "rejected"; }, 30)) << verdict();
    const std::string reason = Read("/submissions/" + uid + "/reason.json", "TestRanking").get<std::string>();
    EXPECT_NE(reason.find("differs from the replay's"), std::string::npos) << reason;
    EXPECT_TRUE(Read("/ranking/" + uid + ".json", "TestRanking").is_null());
    // The best score of the user record is the player's own, not the board's.
    EXPECT_EQ(Read("/users/" + uid + "/state/bestScore.json", "TestUser"), run.score);
}

} // namespace integration
