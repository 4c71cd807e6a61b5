/*
 * Drives the local runner with simulated touches, keys and bus events, and checks its jumps, its
 * marker and the end of the run. Input is pushed into a queue first, so each press is followed by
 * a stepped frame before the state is read. Most tests begin with StartRun, which leaves the
 * runner on the floor in the Move state.
 */
#include "core/Const.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Renderer.h"
#include "tests/runners/RunnerFixture.h"

using namespace Korvel::Tumbra;

TEST_F(RunnerTest, TouchJumpsOnlyWhenRunningAndTutorialDone) {
    struct Case {
        const char* name;
        bool tutorialDone;
        bool started;
        bool jumps;
    };
    const Case cases[] = {{"running", true, true, true},
                          {"tutorial not shown yet", false, true, false},
                          {"standing before the run", true, false, false}};
    for (const Case& c : cases) {
        data->SetIsShowTutorial(c.tutorialDone);
        player->ResetGame();
        eng().StepFrames(2);
        player->ShowStandAnimation();
        // Half a body above the floor's top at 0 puts the feet on it; x = 0.5 is the middle of row
        // Floor0.
        player->transform().SetPosition({0.5f, RunnerTemplates::BodySize / 2, 0});
        if (c.started) StartRun();
        Tap();
        eng().StepFrames(1);
        EXPECT_EQ(player->PlayerState() == PlayerState::Jump, c.jumps) << c.name;
        // A jump at speed 15 under gravity 50 lasts 2 * 15 / 50 = 0.6 s, so one second has the
        // runner down before the next case.
        eng().StepSeconds(1);
    }
}

TEST_F(RunnerTest, TheSpaceBarAndTheUpArrowJumpLikeATouch) {
    for (engine::KeyCode key : {engine::KeyCode::Space, engine::KeyCode::UpArrow}) {
        StartRun();
        engine::Input::PushKeyDown(key);
        eng().StepFrames(1);
        EXPECT_EQ(player->PlayerState(), PlayerState::Jump) << static_cast<int>(key);
        eng().StepSeconds(1);
    }
}

TEST_F(RunnerTest, TapStormOnlyJumps) {
    StartRun();
    // Measured after landing, so the difference from highest is the pure height of a jump.
    const float restY = player->transform().position().y;
    float highest = restY;
    int takeOffs = 0;
    float lastVy = 0;
    for (int frame = 0; frame < 180; ++frame) {
        Tap();
        eng().StepFrames(1);
        highest = std::max(highest, player->transform().position().y);
        const float vy = player->Rigidbody()->velocity().y;
        // Counts a jump once, at the frame where the vertical speed goes from falling or resting
        // to more than 5; while it climbs, lastVy stays positive.
        if (lastVy <= 0 && vy > 5) ++takeOffs;
        lastVy = vy;
    }
    // One jump's apex is v^2 / 2g = 15^2 / 100 above the floor; a jump in the air would go higher.
    EXPECT_LT(highest - restY, 2.25f + 0.2f);
    EXPECT_GE(takeOffs, 3) << "it jumps again as soon as it has landed";
    EXPECT_NE(player->PlayerState(), PlayerState::Dead);
    EXPECT_EQ(player->CurrentDirectionType(), DirectionType::Right);
    EXPECT_EQ(flow->UserRoundCount(), 0);
    EXPECT_GT(player->transform().position().x, 0.5f + 6 * 2.5f) << "the run goes on at speed";
}

TEST_F(RunnerTest, MarkerFromRoundTenOn) {
    struct Case {
        int round;
        bool shown;
    };
    // Rounds 9 and 10 lie on the two sides of the limit.
    for (Case c : {Case{0, true}, Case{9, true}, Case{10, false}, Case{14, false}}) {
        player->GameStart(c.round);
        eng().StepSeconds(0.6);
        EXPECT_EQ(player->IsMarkerShown(), c.shown) << "GameStart at round " << c.round;
        eng().StepSeconds(0.5);
    }
    // Counting up to round 10 hides it after its fade.
    player->GameStart(0);
    for (int i = 0; i < 9; ++i)
        flow->UpdateRound();
    eng().StepSeconds(0.6);
    EXPECT_TRUE(player->IsMarkerShown());
    flow->UpdateRound();
    // No time has passed since the tenth update, so the fade has not run yet and the marker still
    // counts as shown.
    EXPECT_TRUE(player->IsMarkerShown()) << "fading";
    eng().StepSeconds(0.6);
    EXPECT_FALSE(player->IsMarkerShown());
    EXPECT_EQ(player->meSpriteRenderer->opacity(), 1.0f) << "full again for the next time it shows";
}

TEST_F(RunnerTest, UnknownDeadPlayerIdOnlyLogs) {
    StartRun();
    engine::LogCapture log;
    // No runner has this id, so the run must go on.
    Bus().PostNotification(EventType::DeadPlayer, nullptr, DeadPlayerData{424242});
    eng().StepFrames(5);
    EXPECT_TRUE(log.Contains("Player is null", engine::LogLevel::Error));
    EXPECT_EQ(tape->Count(EventType::GameOver), 0);
    EXPECT_EQ(player->PlayerState(), PlayerState::Move);

    Bus().PostNotification(EventType::DeadPlayer, nullptr, DeadPlayerData{Const::PlayerId});
    // Read without stepping a frame: GameOver has to be posted while DeadPlayer is being
    // delivered.
    EXPECT_EQ(tape->Count(EventType::GameOver), 1) << "the local runner's death ends the run";
}
