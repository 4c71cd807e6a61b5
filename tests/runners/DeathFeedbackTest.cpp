/*
 * Checks what the player sees when the local runner dies: a burst of pieces from a pool and a
 * camera shake. Posting the death event brings out both without an engine step in between; the
 * pieces then fly out and fade, and the burst returns to its pool. The shake shares the camera's
 * transform with the mover's own moves, so it must give way to them and otherwise put the camera
 * back exactly.
 */
#include "core/Const.h"
#include "course/CourseLook.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "runners/CameraMover.h"
#include "runners/RunnerEffects.h"
#include "tests/runners/RunnerFixture.h"

using namespace Korvel::Tumbra;

namespace {

class DeathFeedbackTest : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        auto& camGo = engine::GameObject::Create("Main Camera");
        camGo.SetTag("MainCamera");
        camGo.AddComponent<engine::Camera>();
        mover = &camGo.AddComponent<CameraMover>();
        mover->playerFocusPosition = {0.5f, -1.25f, -10};
        // These frames let the mover start up. A move it may have begun is killed before the
        // camera is placed, since it would carry the camera away from rest and make the mover
        // refuse a shake.
        eng().StepFrames(2);
        // Away from both views, so a shake that settled on either would show.
        engine::Tweens::Kill(&camGo.transform());
        camGo.transform().SetPosition(rest);
    }

    static std::vector<PlayerDeadParticle*> ShownBursts() {
        // An empty result is read by the tests as every burst being back in its pool.
        return engine::SceneManager::Instance().FindObjectsOfType<PlayerDeadParticle>();
    }
    // Measured in local positions, so the result does not depend on where the runner died. Without
    // pieces it is 0.
    static float Spread(const PlayerDeadParticle& burst) {
        float widest = 0;
        for (int i = 0; i < burst.transform().childCount(); ++i)
            widest = std::max(widest, burst.transform().GetChild(i)->localPosition().Magnitude());
        return widest;
    }
    static float MaxOpacity(PlayerDeadParticle& burst) {
        float most = 0;
        for (auto* r : burst.gameObject().GetComponentsInChildren<engine::Renderer>())
            most = std::max(most, r->opacity());
        return most;
    }

    const engine::Vec3 rest{1.5f, 2.25f, -10};
    CameraMover* mover = nullptr;
};

TEST_F(DeathFeedbackTest, TheRunnersDeathBurstsAboveTheCourseOnTheFrameOfTheHit) {
    StartRun();
    ASSERT_TRUE(ShownBursts().empty());
    // Taken before the event is posted, because the death later moves the runner away from this
    // spot.
    const engine::Vec3 at = player->transform().position();
    Bus().PostNotification(EventType::DeadPlayer, nullptr, DeadPlayerData{Const::PlayerId});

    auto shown = ShownBursts();
    ASSERT_EQ(shown.size(), 1u) << "the burst is out on the frame of the hit, not after the death wait";
    PlayerDeadParticle& burst = *shown[0];
    EXPECT_EQ(burst.transform().position(), at);
    auto pieces = burst.gameObject().GetComponentsInChildren<engine::Renderer>();
    ASSERT_GE(pieces.size(), 12u);
    int runnerTop = 0;
    for (auto* r : player->gameObject().GetComponentsInChildren<engine::Renderer>(true))
        runnerTop = std::max(runnerTop, r->sortingOrder());
    for (auto* r : pieces) {
        EXPECT_GT(r->sortingOrder(), CourseLook::kItems);
        EXPECT_GT(r->sortingOrder(), runnerTop) << "the burst covers the vanishing runner";
    }
    EXPECT_TRUE(mover->IsShaking()) << "the camera shakes with the sound and the vibration";

    // Counted from the hit: at 0.2 seconds the pieces are out and visible, at 0.6 they have faded
    // and the camera is at rest, and at 1.1 the burst is back in its pool.
    eng().StepSeconds(0.2);
    EXPECT_GT(Spread(burst), 0.8f) << "the pieces fly out";
    EXPECT_GT(MaxOpacity(burst), 0.0f);
    eng().StepSeconds(0.4);
    EXPECT_EQ(MaxOpacity(burst), 0.0f) << "gone after half a second";
    EXPECT_EQ(mover->transform().position(), rest);
    eng().StepSeconds(0.5);
    EXPECT_TRUE(ShownBursts().empty()) << "back in its pool";
}

TEST_F(DeathFeedbackTest, TheBurstsPiecesFollowAFixedPattern) {
    // Nothing drawn at random: a replayed run shows the very same burst.
    for (int i = 0; i < 18; ++i) {
        // The last argument is the progress of the flight. At 0 a piece sits at the centre; at 1
        // it is more than 0.9 out and at most Reach, with one percent allowed for rounding.
        EXPECT_EQ(PlayerDeadParticle::PiecePosition(i, 18, 0), engine::Vec3{});
        EXPECT_EQ(PlayerDeadParticle::PiecePosition(i, 18, 0.6f),
                  PlayerDeadParticle::PiecePosition(i, 18, 0.6f));
        float out = PlayerDeadParticle::PiecePosition(i, 18, 1).Magnitude();
        EXPECT_GT(out, 0.9f);
        EXPECT_LE(out, PlayerDeadParticle::Reach * 1.01f);
    }
    // Without this, a pattern that sent all the pieces the same way would pass.
    EXPECT_NE(PlayerDeadParticle::PiecePosition(0, 18, 1), PlayerDeadParticle::PiecePosition(9, 18, 1));
}

TEST_F(DeathFeedbackTest, TheShakeEndsExactlyWhereTheCameraWas) {
    mover->Shake();
    eng().StepFrames(3);
    EXPECT_NE(mover->transform().position(), rest) << "it moves";
    // An offset of a full amplitude on both axes is about 1.41 amplitudes long, so a limit of 1.5
    // leaves room for it.
    EXPECT_LT((mover->transform().position() - rest).Magnitude(), CameraMover::ShakeAmplitude * 1.5f);
    eng().StepSeconds(CameraMover::ShakeDuration + 0.1f);
    EXPECT_FALSE(mover->IsShaking());
    // The comparison is exact, so the shake has to restore the position itself; a small remainder
    // would add up over many deaths.
    EXPECT_EQ(mover->transform().position(), rest);
}

TEST_F(DeathFeedbackTest, AShakeNeverPullsACameraMoveOffItsMark) {
    // A move that begins mid-shake ends on its own mark.
    mover->Shake();
    eng().StepFrames(2);
    // The move takes the camera over at once. A shake left running would end by putting the camera
    // back where the shake began, away from the mark.
    mover->FocusPlayer(true);
    EXPECT_FALSE(mover->IsShaking());
    eng().StepSeconds(3);
    EXPECT_EQ(mover->transform().position(), mover->playerFocusPosition);

    // A shake asked for during a move is left out.
    mover->transform().SetPosition(rest);
    mover->FocusPlayer(true);
    // Here the order is reversed: the move is already running, so the shake is refused straight
    // away and the camera still ends exactly on the mark.
    mover->Shake();
    EXPECT_FALSE(mover->IsShaking());
    eng().StepSeconds(3);
    EXPECT_EQ(mover->transform().position(), mover->playerFocusPosition);
}

} // namespace
