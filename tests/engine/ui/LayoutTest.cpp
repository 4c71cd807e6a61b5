// Rectangles from anchors, pivot, size and position, and the canvas scaler.
#include "UiFixture.h"
#include "engine/ui/CanvasScaler.h"

using namespace engine;

TEST_F(UiTest, RectanglesFollowAnchorsPivotAndSize) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, sizeDelta, position;
        Rect expected; // canvas units, origin bottom-left
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {440, 910, 200, 100}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {300, 80}, {20, -30}, {20, 1810, 300, 80}},
        {"pivot bottom-right", {1, 0}, {1, 0}, {1, 0}, {100, 50}, {-10, 10}, {970, 10, 100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -200}, {0, 0}, {50, 100, 980, 1720}},
        {"stretched width, fixed height", {0, 1}, {1, 1}, {0.5f, 1}, {0, 120}, {0, 0}, {0, 1800, 1080, 120}},
        {"moved off its anchor", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {500, 160}, {0, 215}, {290, 215, 500, 160}},
    };
    // The position is added to the anchor point to place the pivot, and the pivot's share of the
    // size is then taken off. For the top-left corner: (0, 1920) plus (20, -30) puts the pivot at
    // (20, 1890), and a pivot at the top edge gives y = 1890 - 80 = 1810. Between spread anchors
    // sizeDelta is added to the anchored span: 1080 - 100 = 980 wide.
    for (const auto& c : cases) {
        auto& rt = ui_test::MakeRect(c.what, canvas->transform());
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.sizeDelta = c.sizeDelta;
        rt.anchoredPosition = c.position;
        Rect r = rt.CanvasRect();
        EXPECT_NEAR(r.x, c.expected.x, 1e-3f) << c.what;
        EXPECT_NEAR(r.y, c.expected.y, 1e-3f) << c.what;
        EXPECT_NEAR(r.width, c.expected.width, 1e-3f) << c.what;
        EXPECT_NEAR(r.height, c.expected.height, 1e-3f) << c.what;
    }
}

TEST_F(UiTest, ChildrenLayOutInTheirParentAndItsScale) {
    auto& parent = ui_test::MakeRect("Parent", canvas->transform(), {0.5f, 0.5f}, {400, 200}, {100, 0});
    auto& child = ui_test::MakeRect("Child", parent.transform());
    // The margins are left, bottom, right and top. The parent is 400x200, which leaves 400 - 10 -
    // 30 = 360 by 200 - 20 - 40 = 140.
    child.Stretch(10, 20, 30, 40);
    Rect r = child.CanvasRect();
    EXPECT_NEAR(r.x, 440 + 10, 1e-3f); // the parent's centre is at (640, 960)
    EXPECT_NEAR(r.y, 860 + 20, 1e-3f);
    EXPECT_NEAR(r.width, 360, 1e-3f);
    EXPECT_NEAR(r.height, 140, 1e-3f);
    // Scaling the parent about its pivot (its centre at 640, 960) halves everything around it.
    parent.transform().SetLocalScale({0.5f, 0.5f, 1});
    r = child.CanvasRect();
    // Half the parent's width shrinks from 200 to 100 and the left margin from 10 to 5, so the
    // left edge is at 545.
    EXPECT_NEAR(r.x, 640 - 100 + 5, 1e-3f);
    EXPECT_NEAR(r.width, 180, 1e-3f);
    EXPECT_NEAR(r.height, 70, 1e-3f);
    EXPECT_TRUE(child.ContainsCanvasPoint({640, 960}));
    // 530 lies inside the child at full scale (450 to 810) but outside it once halved (545 to
    // 725), so the hit test must take the scale into account.
    EXPECT_FALSE(child.ContainsCanvasPoint({530, 960}));
}

TEST_F(UiTest, ScalerMatchesWidthHeightOrBetween) {
    CanvasScaler s;
    s.referenceResolution = {1080, 1920};
    struct Case {
        Vec2 screen;
        float match, expected;
    } cases[] = {
        {{540, 960}, 0, 0.5f},      {{540, 960}, 1, 0.5f},       {{1080, 1080}, 0, 1.0f},
        {{1080, 1080}, 1, 0.5625f}, {{1080, 1080}, 0.5f, 0.75f}, {{2160, 3840}, 0.5f, 2.0f},
    };
    for (const auto& c : cases) {
        s.matchWidthOrHeight = c.match;
        // For 1080x1080 the width ratio is 1 and the height ratio 1080 / 1920 = 0.5625. Halfway
        // between is their geometric mean, the square root of 0.5625 = 0.75, not the plain average
        // of 0.78125.
        EXPECT_NEAR(s.ScaleFor(c.screen), c.expected, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " " << c.match;
    }
    // A half-size window: the canvas stays 1080x1920 units.
    RenderSystem::Instance().UseNull({540, 960});
    // Read without stepping a frame, so the canvas must take up the new window size at once: 540 /
    // 1080 = 0.5, and 540 / 0.5 gives 1080 units again.
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    EXPECT_FLOAT_EQ(canvas->CanvasSize().x, 1080);
    EXPECT_FLOAT_EQ(canvas->CanvasSize().y, 1920);
}
