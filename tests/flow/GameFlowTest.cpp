/*
 * Plays the built scene through posted events, taps, button clicks and simulated seconds, then
 * reads the flow, the runners, the panels, the sounds and the log. A scene begins on the title, so
 * a test calls StartRun before anything that needs a run. Many checks follow a Post directly and
 * expect its effects without another step. Where a delay matters, time is stepped to just before
 * it and then just past it.
 */
#include <algorithm>

#include "audio/GlobalSoundManager.h"
#include "audio/HapticManager.h"
#include "audio/KeySound.h"
#include "core/GlobalManagerTable.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "tests/flow/SceneFixture.h"

using namespace Korvel::Tumbra;

namespace {
// The volume the latest coin sound plays at.
float CoinSoundVolume() {
    // With no coin sound playing the result is -1, which equals neither volume constant, so a
    // missing sound fails the comparison.
    auto playing = PlayingSounds(Key::Sound::GetCoin);
    return playing.empty() ? -1 : playing.back()->volume();
}
} // namespace

TEST_F(SceneTest, TheSceneStartsOnTheTitleWithTheCloseView) {
    EXPECT_EQ(scene.flow->GameState(), GameState::Ready);
    EXPECT_TRUE(scene.titlePopup->IsOpen());
    EXPECT_FALSE(scene.mainPanel->gameObject().activeSelf());
    EXPECT_TRUE(Korvel::GlobalManagerTable::SoundManager()->IsPlayingBGM(Key::Sound::BGM));
    StartRun();
    EXPECT_TRUE(scene.mainPanel->gameObject().activeSelf()) << "the display shows with the run";
    EXPECT_EQ(scene.player->PlayerState(), PlayerState::Jump) << "the runner drops onto the first ground";
    for (const auto& line : log->Lines())
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST_F(SceneTest, NoComputerRunnerBeforeRoundFourAndNoneDuringFever) {
    StartRun();
    Bot();
    // Rounds come from the runner's own turns; the bot keeps it running.
    while (scene.flow->UserRoundCount() < 4) {
        ASSERT_EQ(scene.playerManager->SpawnedAICount(), 0) << "round " << scene.flow->UserRoundCount();
        // Also keeps the loop finite: once the run is over the round count could stay below 4 for
        // good.
        ASSERT_NE(scene.flow->GameState(), GameState::End);
        Step();
    }
    Seconds(3);
    ASSERT_GT(scene.playerManager->GetAliveAICount(), 0) << "computer runners join from round 4";

    Post(EventType::UseItem, UseItemData{ItemType::FeverTime});
    EXPECT_EQ(scene.playerManager->GetAliveAICount(), 0) << "fever clears the course of computer runners";
    // Taken after fever has cleared the course, so a runner added during fever would show as a
    // higher count.
    const int spawned = scene.playerManager->SpawnedAICount();
    Seconds(6.5); // fever lasts 7 s
    EXPECT_EQ(scene.flow->ItemType(), ItemType::FeverTime);
    EXPECT_EQ(scene.playerManager->SpawnedAICount(), spawned) << "none is added while fever lasts";
    // Brings the time since the item to 9.5 s: fever ends at 7 s, and the rest is for a new runner
    // to appear.
    Seconds(3);
    EXPECT_EQ(scene.flow->ItemType(), ItemType::None);
    EXPECT_GT(scene.playerManager->SpawnedAICount(), spawned) << "they come back once it ends";
}

TEST_F(SceneTest, CoinsPlayTheirSoundSofterDuringFeverAndTheBannerGreetsTheCoinAfterTheBest) {
    best.stored = 5;
    // The stored best is read at start-up; the run starts from it.
    Korvel::Tumbra::ManagerTable::GameFlowManager()->ResetGame().Forget();
    // ResetGame runs detached, so it gets half a second to finish. The assertion on the best score
    // below shows that it did.
    Seconds(0.5);
    StartRun();
    ASSERT_EQ(scene.flow->BestPlayerScore(), 5);
    for (int coin = 1; coin <= 7; ++coin) {
        Post(EventType::GetCoin);
        EXPECT_FLOAT_EQ(CoinSoundVolume(), GameFlowManager::CoinVolume);
        EXPECT_EQ(scene.mainPanel->currentScoreText->text(), std::to_string(coin));
        // The sixth coin passes the best without the banner; the seventh starts it.
        EXPECT_EQ(scene.mainPanel->IsShowBestScoreAnimation(), coin >= 7) << "coin " << coin;
        // With a best of 5 the label stays at 5 through the fifth coin, then follows the score to
        // 6 and 7.
        EXPECT_EQ(scene.mainPanel->bestScoreText->text(), std::to_string(std::max(5, coin)));
    }
    Post(EventType::UseItem, UseItemData{ItemType::FeverTime});
    Post(EventType::GetCoin);
    EXPECT_FLOAT_EQ(CoinSoundVolume(), GameFlowManager::FeverCoinVolume);
    // Seven coins before fever and one during it: fever changes the sound's volume, not what a
    // coin is worth.
    EXPECT_EQ(scene.flow->CurrentPlayerScore(), 8);
}

TEST_F(SceneTest, ContinueKeepsScoreAndRoundsAndSpawningResumesThreeSecondsAfterTheRestartTap) {
    StartRun();
    // Goes past round 4, from which computer runners join, so that their return after the continue
    // can be seen.
    Rounds(5);
    for (int i = 0; i < 3; ++i)
        Post(EventType::GetCoin);
    Seconds(0.2);
    // Id 0 is the local runner, so this report ends the run, unlike one with an id that no runner
    // has.
    Post(EventType::DeadPlayer, DeadPlayerData{0});
    EXPECT_EQ(scene.flow->GameState(), GameState::End);
    Seconds(0.9);
    EXPECT_FALSE(scene.resultPopup->IsOpen()) << "the result waits a second";
    // Now 1.1 s after the death, against 0.9 s at the check before: the two sides of the one
    // second delay.
    Seconds(0.2);
    ASSERT_TRUE(scene.resultPopup->IsOpen());
    const int rounds = scene.flow->UserRoundCount();

    scene.resultPopup->continueButton->onClick.Invoke();
    WatchRewardedAd();
    Seconds(0.5);
    EXPECT_EQ(scene.flow->GameState(), GameState::Ready);
    ASSERT_TRUE(scene.touchPanel->gameObject().activeSelf());
    EXPECT_EQ(scene.touchPanel->contentText->text(), TouchAlarmPanel::RestartText);
    EXPECT_TRUE(scene.player->gameObject().activeSelf()) << "the runner stands again";

    Bot();
    // Counted before the tap, so a runner spawned by the tap itself would fail the check at 2.9 s.
    const int spawned = scene.playerManager->SpawnedAICount();
    TapScreen();
    EXPECT_EQ(scene.flow->GameState(), GameState::Start);
    EXPECT_EQ(scene.flow->CurrentPlayerScore(), 3);
    EXPECT_GE(scene.flow->UserRoundCount(), rounds);
    Seconds(2.9);
    EXPECT_EQ(scene.playerManager->SpawnedAICount(), spawned) << "not at once";
    // 3.2 s after the tap, just past the three seconds.
    Seconds(0.3);
    EXPECT_GT(scene.playerManager->SpawnedAICount(), spawned) << "3 s after the tap";
    EXPECT_TRUE(log->Contains("OnContinueGame", engine::LogLevel::Info));
    EXPECT_TRUE(log->Contains("OnRestartGAme", engine::LogLevel::Info));
}

TEST_F(SceneTest, AReportedDeathOfNoKnownRunnerOnlyLogs) {
    StartRun();
    // No runner has this id. The report must leave an error in the log and the run as it was.
    Post(EventType::DeadPlayer, DeadPlayerData{987654});
    EXPECT_TRUE(HasError("Player is null"));
    EXPECT_EQ(scene.flow->GameState(), GameState::Start);
    EXPECT_NE(scene.player->PlayerState(), PlayerState::Dead);
}

TEST_F(SceneTest, TheResetWaitsForTheBestScoreSaveAndGoesOnWhenItFails) {
    // Both passes start from a stored best of 2 and collect four coins. The working save leaves 4
    // stored; the failing one leaves 2, yet the reset still reaches the title with the score at 0.
    for (bool fails : {false, true}) {
        best.fails = fails;
        best.stored = 2;
        // Drops the lines of the pass before, so the search for the save error sees this pass
        // alone.
        log->Clear();
        if (scene.titlePopup->IsOpen()) {
            StartRun();
        }
        for (int i = 0; i < 4; ++i)
            Post(EventType::GetCoin);
        Post(EventType::DeadPlayer, DeadPlayerData{0});
        // Past the one second before the result opens, whose home button is needed next.
        Seconds(1.2);
        ASSERT_TRUE(scene.resultPopup->IsOpen());
        scene.resultPopup->homeButton->onClick.Invoke();
        Seconds(1.5);
        EXPECT_TRUE(scene.titlePopup->IsOpen()) << (fails ? "failed save" : "save");
        // Checked both ways: the error is there when the save fails and absent when it works.
        EXPECT_EQ(HasError("Failed update best score the disk is full"), fails);
        EXPECT_EQ(best.stored, fails ? 2 : 4);
        EXPECT_EQ(scene.flow->BestPlayerScore(), fails ? 2 : 4) << "the next run starts from the stored best";
        EXPECT_EQ(scene.flow->CurrentPlayerScore(), 0);
    }
}

TEST_F(SceneTest, TheSceneStartsWithVibrationAsTheSettingsLeftIt) {
    ASSERT_TRUE(HapticManager::Instance());
    EXPECT_TRUE(HapticManager::Instance()->isOnHaptic) << "a fresh installation vibrates";
    // A stored 1 means vibration off, as the check after the restart shows. The restart is needed
    // because the setting is read when the scene starts.
    data->SetActivateHaptic(1);
    RestartGame();
    ASSERT_TRUE(HapticManager::Instance());
    EXPECT_FALSE(HapticManager::Instance()->isOnHaptic);
}

class TutorialTest : public SceneTest {
protected:
    // Makes the scene start for a player who has not been through the tutorial yet.
    bool TutorialShown() const override { return false; }
};

TEST_F(TutorialTest, TheTutorialHoldsTheGameUntilATouchAndThatTouchIsTheFirstJump) {
    StartRun();
    // The run starts with the runner dropping in the Jump state. Half a second lets it land, so
    // that a later Jump can only come from a touch.
    Seconds(0.5);
    ASSERT_EQ(scene.player->PlayerState(), PlayerState::Move);
    TapScreen();
    EXPECT_EQ(scene.player->PlayerState(), PlayerState::Move) << "no jump by touch before the tutorial";

    Post(EventType::ShowTutorial);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    ASSERT_TRUE(scene.touchPanel->gameObject().activeSelf());
    EXPECT_EQ(scene.touchPanel->contentText->text(), TouchAlarmPanel::TutorialText);
    const engine::Vec3 held = scene.player->transform().position();
    Seconds(2);
    // Compared exactly, without a tolerance: at time scale 0 the two seconds of stepping add no
    // game time, so nothing may move the runner.
    EXPECT_EQ(scene.player->transform().position(), held) << "game time stands still";

    // This one tap has to release game time, record the tutorial as shown and make the runner
    // jump.
    TapScreen();
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(data->IsShowTutorial());
    EXPECT_EQ(scene.player->PlayerState(), PlayerState::Jump);
    // The prompt takes a moment to close, so it is checked as hidden only after this.
    Seconds(0.5);
    EXPECT_FALSE(scene.touchPanel->gameObject().activeSelf());
}
