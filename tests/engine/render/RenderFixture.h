/*
 * Gives render tests a fresh world with the render system installed, along with helpers that build
 * a scene and read its pixels. A pixel test calls Offscreen first, then adds a camera and boxes,
 * steps the engine, and compares Pixel results through SameColor. The step is needed because the
 * helpers only create objects and do not draw them.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Modules.h"

// A fresh world with rendering; a test may draw into a small offscreen surface.
class RenderTest : public EngineTest {
protected:
    void Install(engine::World& w) override { w.Install<engine::RenderSystem>(enginetest::kDesignSize); }
    void Offscreen(int w, int h) {
        // A failed ASSERT leaves only this helper, so the calling test still runs on.
        auto opened = engine::RenderSystem::Instance().UseOffscreen(w, h);
        ASSERT_TRUE(opened) << opened.Error().message;
    }
    // A camera at the origin showing size units above and below.
    engine::Camera& MakeCamera(float size, engine::Color background) {
        auto& go = engine::GameObject::Create("Camera");
        go.SetTag("MainCamera");
        auto& cam = go.AddComponent<engine::Camera>();
        // Size 8 on a surface 160 pixels high gives 160 / (2 * 8) = 10 pixels a unit.
        cam.SetOrthographicSize(size);
        cam.SetBackgroundColor(background);
        return cam;
    }
    engine::ShapeRenderer& Box(engine::Vec2 pos, engine::Vec2 size, engine::Color c, int order = 0) {
        auto& go = engine::GameObject::Create("Box");
        go.transform().SetLocalPosition(pos);
        auto& s = go.AddComponent<engine::ShapeRenderer>();
        s.size = size;
        s.SetColor(c);
        s.SetSortingOrder(order);
        return s;
    }
    // Pixel rows count down from the top, opposite to world y.
    engine::Color Pixel(int x, int y) { return engine::RenderSystem::Instance().Backend().ReadPixel(x, y); }
};

// Channels within 2/255 of each other.
inline ::testing::AssertionResult SameColor(engine::Color got, engine::Color want,
                                            float tolerance = 2.5f / 255) {
    // Alpha is not compared. The extra half step in the default tolerance leaves room for float
    // rounding.
    auto near = [&](float a, float b) { return std::fabs(a - b) <= tolerance; };
    if (near(got.r, want.r) && near(got.g, want.g) && near(got.b, want.b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}
