// The course as the player sees it, read back from the drawn pixels: every thorn out on the course and
// every floor tile stand out at 3:1 and more from the course drawn just beside them.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "course/Map_Thorn.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "tests/flow/SceneFixture.h"
#include "tests/support/Contrast.h"

using namespace Korvel::Tumbra;

namespace {

constexpr int kWidth = 540, kHeight = 960;

class CourseContrastTest : public SceneTest {
protected:
    void TearDown() override {
        engine::RenderSystem::Instance().UseNull();
        SceneTest::TearDown();
    }
    // The drawn colour at a point of the world.
    static engine::Color At(engine::Vec2 world) {
        const engine::Vec3 v = engine::Camera::main()->WorldToViewportPoint({world.x, world.y, 0});
        const int x = static_cast<int>(v.x * kWidth), y = static_cast<int>((1 - v.y) * kHeight);
        EXPECT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << x << "," << y;
        return engine::RenderSystem::Instance().Backend().ReadPixel(x, y);
    }
};

TEST_F(CourseContrastTest, ThornsAndFloorStandOutFromTheCourseBesideThem) {
    auto opened = engine::RenderSystem::Instance().UseOffscreen(kWidth, kHeight);
    ASSERT_TRUE(opened) << opened.Error().message;
    StartRun();
    Bot();
    int thornsSeen = 0;
    // Over a few grounds, so the thorns of every side come out.
    const auto shot = std::filesystem::path(TUMBRA_TEST_BINARY_DIR) / "course_contrast.png";
    for (int second = 0; second < 12 && scene.flow->GameState() != GameState::End; ++second) {
        Seconds(1);
        // A frame drawn whole, to be read back.
        engine::RenderSystem::Instance().RequestScreenshot(shot);
        Step();
        for (Map_Thorn* thorn : engine::SceneManager::Instance().FindObjectsOfType<Map_Thorn>()) {
            engine::Transform* parent = thorn->transform().parent();
            const engine::Vec3 at = thorn->transform().localPosition();
            const auto local = [](engine::Vec3 p) { return engine::Vec2{p.x, p.y}; };
            if (!parent || !thorn->gameObject().activeInHierarchy() ||
                (local(at) - local(thorn->showPosition)).SqrMagnitude() > 1e-6f)
                continue;
            // Out of its row toward the middle of the course: the course is drawn beyond its tips.
            const engine::Vec2 out = parent->TransformPoint(local(thorn->showPosition));
            const engine::Vec2 in = parent->TransformPoint(local(thorn->hidePosition));
            const engine::Vec2 inward = out - in;
            // The course further in: the middling of five samples, so a coin or a runner passing one
            // of them does not count as the course.
            std::vector<engine::Color> inside;
            for (float k : {2.0f, 2.5f, 3.0f, 3.5f, 4.0f})
                inside.push_back(At(out + inward * k));
            std::sort(inside.begin(), inside.end(), [](engine::Color a, engine::Color b) {
                return test_support::Luminance(a) < test_support::Luminance(b);
            });
            const engine::Color course = inside[2];
            // Across the thorn's middle, over both spikes: the most distinct pixel is the thorn's own
            // colour, the shade at its foot and the notch between the spikes aside.
            const engine::Vec2 across =
                engine::Vec2{-inward.y, inward.x} * (1 / std::sqrt(inward.SqrMagnitude()));
            engine::Color spike = At(out);
            for (float t = -0.3f; t <= 0.3f; t += 0.05f)
                if (const engine::Color c = At(out + across * t);
                    test_support::Contrast(c, course) > test_support::Contrast(spike, course))
                    spike = c;
            const engine::Color floor = At(in - inward * 0.1f);
            EXPECT_GE(test_support::Contrast(spike, course), 3.0f) << thorn->gameObject().name();
            EXPECT_GE(test_support::Contrast(floor, course), 3.0f)
                << thorn->gameObject().name() << "'s floor";
            ++thornsSeen;
        }
        Step(); // the frame drawn above is the one read; let the next one come
    }
    EXPECT_GE(thornsSeen, 3);
}

} // namespace
