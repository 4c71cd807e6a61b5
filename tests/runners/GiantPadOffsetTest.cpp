// A jump-pad flight ends on the pad's landing point; a giant runner lands half a unit further from the
// new floor, which lies the other way for each direction it flew from.
#include "course/Map_Jump.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tween.h"
#include "tests/runners/RunnerFixture.h"

using namespace Korvel::Tumbra;

TEST_F(RunnerTest, AGiantLandsHalfAUnitOffThePadsLandingPoint) {
    struct Case {
        DirectionType before; // the direction of travel into the pad
        engine::Vec3 giantOffset;
    };
    const Case cases[] = {
        {DirectionType::Up, {0.5f, 0, 0}},
        {DirectionType::Down, {-0.5f, 0, 0}},
        {DirectionType::Left, {0, 0.5f, 0}},
        {DirectionType::Right, {0, -0.5f, 0}},
    };
    StartRun();
    for (const Case& c : cases) {
        for (bool giant : {false, true}) {
            SCOPED_TRACE(Korvel::Helper::EnumToString(c.before) + (giant ? " giant" : ""));
            if (giant)
                player->OnUseItem(ItemType::Gigantism);
            else
                player->CompleteUseItem(ItemType::Gigantism);
            for (int turns = 0; turns < 4 && player->CurrentDirectionType() != c.before; ++turns)
                player->ChangeDirection();
            ASSERT_EQ(player->CurrentDirectionType(), c.before);
            const engine::Vec3 end = player->transform().position() + engine::Vec3{3, 6, 0};
            player->DoMoveToJumpEndPosition(end);
            eng().StepSeconds(Player::FlightDuration / 2);
            // The rest of the flight at once: the physics step would pull the runner on after it.
            engine::Tweens::Kill(&player->transform(), true);
            const engine::Vec3 landed = player->transform().position();
            const engine::Vec3 expected = giant ? end + c.giantOffset : end;
            EXPECT_NEAR(landed.x, expected.x, 1e-4f);
            EXPECT_NEAR(landed.y, expected.y, 1e-4f);
        }
    }
}

// The pad takes its burst from the pool the player manager fills with the runners' own effect: the
// burst shows where the pad is and goes back to the pool after its second.
TEST_F(RunnerTest, AJumpPadShowsThePoolsBurstAndGivesItBack) {
    StartRun();
    ObjectPool& pool = *ObjectPool::Instance();
    const int waiting = pool.Count("JumpPadParticle");
    ASSERT_GT(waiting, 0);
    const engine::Vec3 at = player->transform().position();
    auto& padGo = engine::GameObject::Create("Jump");
    padGo.transform().SetPosition(at);
    padGo.SetLayer(engine::LayerMask::NameToLayer("Trigger"));
    padGo.AddComponent<engine::BoxCollider2D>(engine::Vec2{2, 2}, engine::Vec2{}, true);
    auto& pad = padGo.AddComponent<Map_Jump>();
    auto& end = engine::GameObject::Create("End");
    end.transform().SetPosition(at + engine::Vec3{6, 6, 0});
    pad.jumpEndPointTransform = &end.transform();
    pad.Show();
    JumpPadParticle* shown = nullptr;
    for (int frame = 0; frame < 60 && !shown; ++frame) {
        eng().Step();
        for (JumpPadParticle* burst : engine::SceneManager::Instance().FindObjectsOfType<JumpPadParticle>())
            if (burst->IsShowing()) shown = burst;
    }
    ASSERT_NE(shown, nullptr) << "the pad never showed a burst";
    EXPECT_NEAR(shown->transform().position().x, padGo.transform().position().x, 1e-4f);
    EXPECT_EQ(pool.Count("JumpPadParticle"), waiting - 1);
    eng().StepSeconds(PooledEffect::Lifetime + 0.1);
    EXPECT_FALSE(shown->IsShowing());
    EXPECT_EQ(pool.Count("JumpPadParticle"), waiting) << "the burst went back to its pool";
}
