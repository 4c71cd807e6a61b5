// How a run ends and comes back: one death ends it once, the game over clears the course of what the
// run left on it, and after the home button or a continue the runner stands on the first ground and
// the touch prompt starts play again on a tap or a jump key.
#include "audio/KeySound.h"
#include "core/Const.h"
#include "course/Ground.h"
#include "course/GroundDepth.h"
#include "course/MapManager.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/Rigidbody2D.h"
#include "runners/RunnerTemplates.h"
#include "tests/flow/SceneFixture.h"

using namespace Korvel::Tumbra;

namespace {

// Counts the events that end and restart play, and wraps the steps between them. Continue and Home
// press buttons of the result, so Die has to come first. The helpers use fatal assertions, which
// leave only the helper itself, so callers wrap them in ASSERT_NO_FATAL_FAILURE to stop as well.
class RunEndTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Comes after the base SetUp, which builds the scene that the event manager belongs to.
        tally_ = ManagerTable::EventManager()->AddListeners(
            {EventType::GameOver, EventType::RestartGame, EventType::EndTutorial},
            [this](EventType type, engine::Component*, Korvel::EventPayload) { ++posted[type]; });
    }
    void TearDown() override {
        // Let go before the base takes the scene down, since the listener writes into this
        // fixture.
        tally_ = {};
        SceneTest::TearDown();
    }
    // The local runner dies; the result shows a second later.
    void Die() {
        Post(EventType::DeadPlayer, DeadPlayerData{Const::PlayerId});
        // The 0.2 s on top of the delay lets the result finish opening before it is checked.
        Seconds(GameFlowManager::ResultDelay + 0.2);
        ASSERT_TRUE(scene.resultPopup->IsOpen());
    }
    // The result's continue, through its advertisement, up to the touch prompt.
    void Continue() {
        scene.resultPopup->continueButton->onClick.Invoke();
        ASSERT_NO_FATAL_FAILURE(WatchRewardedAd());
        Seconds(0.5);
        ASSERT_TRUE(scene.touchPanel->gameObject().activeSelf());
        ASSERT_EQ(scene.flow->GameState(), GameState::Ready);
    }
    void Home() {
        scene.resultPopup->homeButton->onClick.Invoke();
        Seconds(1.5);
        ASSERT_TRUE(scene.titlePopup->IsOpen());
    }
    // The bot plays the run for a while, over grounds and turns, then lets go.
    // The bot plays for at least `seconds`, and on until the runner is on a ground other than the first.
    void PlayAWhile(double seconds) {
        auto& bot = Bot();
        Seconds(seconds);
        // Runs at most 600 further frames, so a runner that never turns cannot hang the test.
        // Right is the direction of the first ground; a caller that needs another one still has to
        // check it.
        for (int i = 0; i < 600 && scene.player->CurrentDirectionType() == DirectionType::Right; ++i)
            Step();
        // Without the bot nothing plays for the runner any more, so the death that follows is the
        // one the test posts.
        engine::Destroy(&bot.gameObject());
        Step();
        ASSERT_EQ(scene.flow->GameState(), GameState::Start);
    }
    // The row of the course right under the middle of the local runner's feet, or none.
    GroundDepth* RowUnderRunner() const {
        const engine::Vec2 at = scene.player->Rigidbody()->position();
        // Looks straight down from the body's position for one body size, on the Ground layer
        // alone, so coins or thorns on other layers cannot be taken for the row. No hit gives
        // nullptr.
        auto hit = engine::Physics2D::Raycast(at, {0, -1}, RunnerTemplates::BodySize,
                                              engine::LayerMask::GetMask({"Ground"}));
        return hit ? hit.collider->GetComponent<GroundDepth>() : nullptr;
    }

    // Number of posts by event type since SetUp or the last clear. Reading a type that was not
    // posted yet adds it with 0.
    std::map<EventType, int> posted;

private:
    // Held for the length of the test to keep the counting listener registered.
    Korvel::Subscription tally_;
};

TEST_F(RunEndTest, EveryReportOfOneDeathEndsTheRunOnceAndTheNextDeathEndsItAgain) {
    StartRun();
    // Two hazards touched in one step both report the death.
    Post(EventType::DeadPlayer, DeadPlayerData{Const::PlayerId});
    Post(EventType::DeadPlayer, DeadPlayerData{Const::PlayerId});
    EXPECT_EQ(posted[EventType::GameOver], 1);
    EXPECT_EQ(PlayingSounds(Key::Sound::Die).size(), 1u);
    // Halfway through the delay before the result: the run is over but nothing is on show yet, and
    // a late report must still not count.
    Seconds(0.5);
    Post(EventType::DeadPlayer, DeadPlayerData{Const::PlayerId});
    EXPECT_EQ(posted[EventType::GameOver], 1) << "nor does a report while the dead runner is away";
    // 1.5 s after the death, so the result is open and its continue button can be pressed.
    Seconds(1);
    ASSERT_TRUE(scene.resultPopup->IsOpen());

    ASSERT_NO_FATAL_FAILURE(Continue());
    TapScreen();
    ASSERT_EQ(scene.flow->GameState(), GameState::Start);
    Seconds(1);
    Post(EventType::DeadPlayer, DeadPlayerData{Const::PlayerId});
    // The tally is not cleared in between, so 2 means exactly one more game over for the second
    // life.
    EXPECT_EQ(posted[EventType::GameOver], 2) << "the runner's next life ends the run again";
    EXPECT_EQ(scene.flow->GameState(), GameState::End);
}

TEST_F(RunEndTest, TheGameOverTakesTheItemLeftOnTheCourseAway) {
    StartRun();
    Ground* ground = scene.map->GetGround(DirectionType::Up);
    ground->SpawnItem(ItemType::Bridge);
    // The item was put on the ground directly, so the map's own mark is set by hand here. The game
    // over has to clear both, or the map would go on believing an item is out.
    scene.map->SetIsSpawnItem(true);
    Seconds(0.5);
    ASSERT_TRUE(ground->item->IsSpawn());
    Die();
    EXPECT_FALSE(ground->item->IsSpawn());
    EXPECT_FALSE(ground->item->gameObject().activeSelf()) << "shrunk away behind the result";
    EXPECT_FALSE(scene.map->isSpawnItem) << "the map may place an item again";
}

TEST_F(RunEndTest, AContinueEndsTheItemTheRunDiedWith) {
    for (ItemType item : {ItemType::Gigantism, ItemType::Bridge, ItemType::FeverTime}) {
        SCOPED_TRACE(Korvel::Helper::EnumToString(item));
        ASSERT_NO_FATAL_FAILURE(StartRun());
        Post(EventType::UseItem, UseItemData{item});
        Seconds(0.5);
        ASSERT_NO_FATAL_FAILURE(Die());
        // The death alone does not end the item; it is the continue that sets it back to None.
        EXPECT_EQ(scene.flow->ItemType(), item) << "held over the result";
        ASSERT_NO_FATAL_FAILURE(Continue());
        EXPECT_EQ(scene.flow->ItemType(), ItemType::None);
        TapScreen();
        // A coin tells whether fever is really over: during fever its sound would play at
        // FeverCoinVolume.
        Post(EventType::GetCoin);
        EXPECT_FLOAT_EQ(PlayingSounds(Key::Sound::GetCoin).back()->volume(), GameFlowManager::CoinVolume)
            << "no fever any more";
        // Dies again and goes home so that the next item's pass finds the title, from which
        // StartRun begins.
        ASSERT_NO_FATAL_FAILURE(Die());
        ASSERT_NO_FATAL_FAILURE(Home());
    }
}

TEST_F(RunEndTest, AfterHomeOrAContinueTheRunnerStandsOnTheFirstGroundAndRunsOn) {
    // The order matters. The home pass ends with a new run already going, so the continue pass
    // finds the title closed and plays on in that run.
    for (bool home : {true, false}) {
        SCOPED_TRACE(home ? "home" : "continue");
        if (scene.titlePopup->IsOpen()) {
            ASSERT_NO_FATAL_FAILURE(StartRun());
        }
        // Died far from the start, on another ground.
        ASSERT_NO_FATAL_FAILURE(PlayAWhile(20));
        // Makes the checks below mean something: a runner that had died on the first ground would
        // pass them without being moved back.
        ASSERT_NE(scene.player->CurrentDirectionType(), DirectionType::Right);
        ASSERT_NO_FATAL_FAILURE(Die());
        if (home) {
            ASSERT_NO_FATAL_FAILURE(Home());
        } else {
            ASSERT_NO_FATAL_FAILURE(Continue());
        }
        Seconds(4);
        EXPECT_TRUE(scene.player->gameObject().activeSelf());
        EXPECT_TRUE(scene.map->GetGround(DirectionType::Right)->IsShowGroundStage());
        GroundDepth* row = RowUnderRunner();
        ASSERT_TRUE(row) << "nothing under the standing runner";
        // Finding a collider is not enough, as the row must also be active and visible for the
        // runner to stand on it.
        EXPECT_TRUE(row->IsActive() && row->gameObject().activeInHierarchy()) << row->gameObject().name();

        // Height at rest, before play starts. A second into the run the runner must be within 0.05
        // of it, neither sunk into the ground nor still falling.
        const float standingY = scene.player->transform().position().y;
        if (home) {
            ASSERT_NO_FATAL_FAILURE(StartRun());
        } else {
            TapScreen();
        }
        Seconds(1);
        EXPECT_EQ(scene.player->PlayerState(), PlayerState::Move);
        EXPECT_NEAR(scene.player->transform().position().y, standingY, 0.05f) << "it runs on the ground";
    }
}

TEST_F(RunEndTest, TheJumpKeysStartPlayOnTheTouchPromptAsATapDoes) {
    for (engine::KeyCode key : {engine::KeyCode::Space, engine::KeyCode::UpArrow}) {
        SCOPED_TRACE(static_cast<int>(key));
        // Only the first key starts from the title. The second one finds the run that the first
        // key restarted.
        if (scene.titlePopup->IsOpen()) {
            ASSERT_NO_FATAL_FAILURE(StartRun());
        }
        ASSERT_NO_FATAL_FAILURE(Die());
        ASSERT_NO_FATAL_FAILURE(Continue());
        ASSERT_EQ(scene.touchPanel->contentText->text(), TouchAlarmPanel::RestartText);
        // Forgets the restart counted for the key before; otherwise the second pass would read 2
        // instead of 1.
        posted.clear();
        engine::Input::PushKeyDown(key);
        Step();
        EXPECT_EQ(scene.flow->GameState(), GameState::Start);
        // Pressed one frame after the first, while the prompt is still closing. It must neither
        // restart play twice nor reach the runner as a jump.
        engine::Input::PushKeyDown(key);
        Step();
        EXPECT_EQ(posted[EventType::RestartGame], 1)
            << "a second press while the prompt closes counts for nothing";
        Seconds(0.5);
        EXPECT_FALSE(scene.touchPanel->gameObject().activeSelf());
        EXPECT_EQ(scene.player->PlayerState(), PlayerState::Move)
            << "the press started play, it did not jump";
    }
}

// Keeps the event counts and helpers of RunEndTest, but for a player who has not seen the
// tutorial.
class TutorialPromptTest : public RunEndTest {
protected:
    bool TutorialShown() const override { return false; }
};

TEST_F(TutorialPromptTest, AJumpKeyOnTheTutorialPromptIsTheFirstJump) {
    StartRun();
    Seconds(0.5);
    Post(EventType::ShowTutorial);
    ASSERT_EQ(scene.touchPanel->contentText->text(), TouchAlarmPanel::TutorialText);
    engine::Input::PushKeyDown(engine::KeyCode::Space);
    // One step is enough although the prompt holds game time: the key is read in a frame, not
    // after a wait in game time.
    Step();
    EXPECT_EQ(posted[EventType::EndTutorial], 1);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    // Differs from the restart prompt, where the same key starts play without a jump.
    EXPECT_EQ(scene.player->PlayerState(), PlayerState::Jump);
}

} // namespace
