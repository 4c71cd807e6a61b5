// Camera conversions against the viewport the render system letterboxes to.
#include "RenderFixture.h"

using namespace engine;

TEST_F(RenderTest, CameraMapsViewportScreenAndWorld) {
    RenderSystem::Instance().UseNull({1080, 1920});
    auto& cam = MakeCamera(5, Color::Black());
    cam.transform().SetPosition({2, 1, -10});
    // The camera size is half the visible height, so half the width is 5 * 1080 / 1920 = 2.8125.
    // With the camera at (2, 1), the view spans x from -0.8125 to 4.8125 and y from -4 to 6.
    float halfW = 5 * 1080.0f / 1920.0f;

    struct Case {
        Vec3 viewport;
        Vec2 world;
    } cases[] = {
        {{0.5f, 0.5f, 0}, {2, 1}},
        {{0, 0, 0}, {2 - halfW, -4}},
        {{1, 1, 0}, {2 + halfW, 6}},
        {{0.25f, 0.75f, 0}, {2 - halfW * 0.5f, 3.5f}},
    };
    // Each point goes from viewport to world and back, then to screen pixels and back, so an error
    // in one direction cannot hide behind its inverse. Viewport (0.25, 0.75) becomes world
    // (0.59375, 3.5) and screen (270, 1440).
    for (const auto& c : cases) {
        Vec3 w = cam.ViewportToWorldPoint(c.viewport);
        EXPECT_NEAR(w.x, c.world.x, 1e-4f);
        EXPECT_NEAR(w.y, c.world.y, 1e-4f);
        Vec3 back = cam.WorldToViewportPoint(w);
        EXPECT_NEAR(back.x, c.viewport.x, 1e-5f);
        EXPECT_NEAR(back.y, c.viewport.y, 1e-5f);
        Vec3 screen = cam.WorldToScreenPoint(w);
        EXPECT_NEAR(screen.x, c.viewport.x * 1080, 1e-2f);
        EXPECT_NEAR(screen.y, c.viewport.y * 1920, 1e-2f);
        Vec3 again = cam.ScreenToWorldPoint(screen);
        EXPECT_NEAR(again.x, c.world.x, 1e-4f);
        EXPECT_NEAR(again.y, c.world.y, 1e-4f);
    }
    EXPECT_FLOAT_EQ(cam.pixelWidth(), 1080);
    EXPECT_FLOAT_EQ(cam.pixelHeight(), 1920);
}

TEST_F(RenderTest, ScreenIsTheLetterboxedViewport) {
    // A landscape window keeps the portrait design in the middle; screen points start at its corner.
    RenderSystem::Instance().UseNull({1000, 960});
    // At full height the 9:16 design is 960 * 1080 / 1920 = 540 wide, leaving (1000 - 540) / 2 =
    // 230 for each side bar.
    Rect vp = RenderSystem::Instance().Viewport();
    EXPECT_FLOAT_EQ(vp.width, 540);
    EXPECT_FLOAT_EQ(vp.height, 960);
    EXPECT_FLOAT_EQ(vp.x, 230);
    EXPECT_FLOAT_EQ(Screen::width(), 540);
    // Window y runs down and screen y runs up, so the window's bottom edge at 960 is screen 0.
    Vec2 s = Screen::FromWindow({230, 960});
    EXPECT_FLOAT_EQ(s.x, 0);
    EXPECT_FLOAT_EQ(s.y, 0);
    Vec2 w = Screen::ToWindow({540, 960});
    EXPECT_FLOAT_EQ(w.x, 770);
    EXPECT_FLOAT_EQ(w.y, 0);
}

TEST_F(RenderTest, MainCameraPrefersTheTaggedOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    auto& other = GameObject::Create("Other").AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), &other);
    auto& tagged = MakeCamera(3, Color::Black());
    EXPECT_EQ(Camera::main(), &tagged);
    // An inactive camera does not count even when tagged, so the untagged one takes over again.
    tagged.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), &other);
}
