/*
 * Renders the shipped runner into an offscreen target and reads pixels back, to show that the
 * drawn picture agrees with the shapes SkeletonPlayer reports and that the renderer's opacity
 * applies to them. A shape centre is taken from world to screen to window coordinates, and the
 * colour found there is compared with the skeleton's palette.
 */
#include <filesystem>

#include "AnimFixture.h"
#include "engine/anim/SkeletonPlayer.h"
#include "engine/anim/detail/SkeletonRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

using namespace engine;

namespace {

class SkeletonDrawTest : public AnimTest {
protected:
    // Sum of the differences in red, green and blue; alpha is left out, so it does not affect a
    // match.
    static float Distance(Color a, Color b) {
        return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
    }
};

TEST_F(SkeletonDrawTest, RunnerIsDrawnWhereItsHeadIs) {
    // A machine that cannot open the offscreen target skips the test instead of failing it.
    if (auto opened = RenderSystem::Instance().UseOffscreen(270, 480); !opened)
        GTEST_SKIP() << "no software renderer: " << opened.Error().message;
    auto& cam = GameObject::Create("Camera").AddComponent<Camera>();
    cam.SetOrthographicSize(1);
    cam.SetBackgroundColor(Color::Black());
    cam.transform().SetPosition({0, 0.5f, -10});
    auto& runner = GameObject::Create("Runner");
    auto& player = SkeletonPlayer::AddTo(runner, "anim/runner_skeleton");
    player.Play("RunIdle");
    auto shot = std::filesystem::path(TUMBRA_TEST_BINARY_DIR) / "anim_runner.png";
    // Requested before the steps, since the picture is taken from a frame drawn afterwards.
    RenderSystem::Instance().RequestScreenshot(shot);
    eng().StepFrames(5);

    Vec2 head{};
    for (const auto& s : player.PosedShapes())
        if (s.data->name == "head") head = s.center;
    // Left of the face features, on the plain part of the head.
    Vec3 screen = cam.WorldToScreenPoint(Vec3(head.x - 0.12f, head.y + 0.05f, 0));
    Vec2 px = Screen::ToWindow({screen.x, screen.y});
    Color skin = RenderSystem::Instance().Backend().ReadPixel(static_cast<int>(px.x), static_cast<int>(px.y));
    EXPECT_LT(Distance(skin, player.skeleton()->PaletteColor("body")), 0.1f);
    // The corner must still show the background; otherwise a screen filled with the body colour
    // would pass the check above.
    Color corner = RenderSystem::Instance().Backend().ReadPixel(2, 2);
    EXPECT_LT(Distance(corner, Color::Black()), 0.1f);

    // Its renderer fades the whole runner.
    runner.GetComponent<SkeletonRenderer>()->SetOpacity(0);
    eng().Step();
    // Reads the very pixel that showed the head before, so black here means that the runner has
    // gone.
    Color gone = RenderSystem::Instance().Backend().ReadPixel(static_cast<int>(px.x), static_cast<int>(px.y));
    EXPECT_LT(Distance(gone, Color::Black()), 0.1f);
}

} // namespace
