/*
 * Checks how the runner's animation moves from clip to clip and how the camera is sized to a
 * design. Asking for a state starts a lead-in clip, which gives way to an idle clip or to a
 * callback that asks for the next state, and a newer request drops whatever was still pending. The
 * camera test compares the sizes with values worked out by hand.
 */
#include "engine/anim/SkeletonPlayer.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "runners/CameraSetting.h"
#include "runners/PlayerAnimation.h"
#include "tests/runners/RunnerFixture.h"

using State = PlayerAnimation::AnimationState;

TEST_F(RunnerTest, AnimationLeadInsAndCancels) {
    PlayerAnimation* anim = player->PlayerAnimation();
    ASSERT_NE(anim, nullptr);
    ASSERT_NE(anim->skeleton, nullptr);
    for (const char* clip : PlayerAnimation::ClipNames)
        EXPECT_TRUE(anim->skeleton->Play(clip)) << "the runner skeleton lacks " << clip;

    int calls = 0;
    anim->Play(State::Run, [&] { ++calls; });
    EXPECT_EQ(anim->skeleton->currentClip(), "Runstart");
    // Run is one state with two clips: within 0.3 seconds Runstart has given way to RunIdle and
    // the callback has run once.
    eng().StepSeconds(0.3);
    EXPECT_EQ(anim->skeleton->currentClip(), "RunIdle");
    EXPECT_EQ(calls, 1);
    anim->Play(State::Run, [&] { ++calls; });
    eng().StepSeconds(0.3);
    EXPECT_EQ(calls, 1) << "asking for the current state does nothing";

    // A landing interrupted by a jump neither stands nor runs afterwards.
    anim->Play(State::Landing, [&] { anim->Play(State::Run); });
    EXPECT_EQ(anim->skeleton->currentClip(), "JumpEnd");
    eng().StepSeconds(0.1);
    // This comes 0.1 second into JumpEnd. If the landing's callback were still pending, it would
    // switch to Run during the next half second.
    anim->Play(State::Jump);
    eng().StepSeconds(0.5);
    EXPECT_EQ(anim->CurrentAnimationState(), State::Jump);
    EXPECT_EQ(anim->skeleton->currentClip(), "JumpIdle");

    // A full landing stands, then runs.
    anim->Play(State::Landing, [&] { anim->Play(State::Run); });
    // JumpEnd uses up part of these 0.3 seconds, so Run has begun but is still on its lead-in.
    eng().StepSeconds(0.3);
    EXPECT_EQ(anim->CurrentAnimationState(), State::Run);
    EXPECT_EQ(anim->skeleton->currentClip(), "Runstart");
}

TEST_F(RunnerTest, CameraSizingFitsTheDesign) {
    engine::RenderSystem::Instance().UseNull({1080, 1920});
    auto& camGo = engine::GameObject::Create("Main Camera");
    camGo.SetTag("MainCamera");
    auto& cam = camGo.AddComponent<engine::Camera>();
    auto& setting = camGo.AddComponent<Korvel::CameraSetting>();
    setting.mainCamera = &cam;
    const float screenAspect = cam.aspect();
    struct Case {
        const char* name;
        float width, height;
        float orthoSize;
    };
    // The screen's aspect is 1080 / 1920 = 0.5625. The square design needs a half height of 5 /
    // 0.5625, about 8.89, to show its 10 units of width. The narrow one needs only 5, which shows
    // 5.625 units across for its 5.
    const Case cases[] = {
        {"a design wider than the screen fits its width", 1000, 1000, 0.5f * 1000 / 100 / screenAspect},
        {"a design narrower than the screen fits its height", 500, 1000, 0.5f * 1000 / 100},
    };
    for (const Case& c : cases) {
        setting.SetCamera(c.width, c.height, 100);
        EXPECT_NEAR(cam.orthographicSize(), c.orthoSize, 1e-3) << c.name;
        EXPECT_NEAR(setting.cameraHeightSize, cam.transform().position().y + c.orthoSize, 1e-3) << c.name;
        EXPECT_GE(setting.cameraWidthSize * 2 + 1e-3, c.width / 100 - 2 * cam.transform().position().x)
            << c.name;
    }
}
