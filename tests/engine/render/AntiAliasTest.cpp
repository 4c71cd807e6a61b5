// Shapes have smooth edges in the software renderer, whichever way the painter cuts them: edge
// pixels take the part of them the shape covers, so the drawn area matches the shape's own.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/render/Painter.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/ShapeGeometry.h"

using namespace engine;

namespace {
constexpr int kSize = 72;

struct ShapeCase {
    const char* name;
    float area; // in pixels
    std::function<void(Painter&, const Affine2&, const Fill&)> draw;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

// Local units of 10 pixels, y up, the origin off the pixel grid and optionally turned.
Affine2 Map(float degrees) {
    return Affine2::Translate({36.3f, 35.6f}) * Affine2::Rotate(degrees) * Affine2::Scale({10, -10});
}

Fill White() {
    Fill f;
    f.color = Color::White();
    return f;
}

// A vertical gradient between two whites takes the triangle path of the same shape.
Fill WhiteGradient() {
    Fill f = White();
    f.gradient = GradientDirection::Vertical;
    f.color2 = Color{1, 1, 0.999f, 1};
    f.bounds = {-3, -2, 6, 4};
    return f;
}

const float kPi = 3.14159265f;

const ShapeCase kShapes[] = {
    {"CircleByRows", kPi * 625,
     [](Painter& p, const Affine2& m, const Fill& f) {
         p.FillEllipse({-2.5f, -2.5f, 5, 5}, 10, m, f);
     }},
    {"CircleByTriangles", kPi * 625,
     [](Painter& p, const Affine2& m, const Fill& f) {
         p.FillEllipse({-2.5f, -2.5f, 5, 5}, 10, m * Affine2::Rotate(17), f);
     }},
    {"RoundedRectByRows", 60 * 40 - (4 - kPi) * 100,
     [](Painter& p, const Affine2& m, const Fill& f) {
         p.FillRoundedRect({-3, -2, 6, 4}, 1, 10, m, f);
     }},
    {"RoundedRectWithGradient", 60 * 40 - (4 - kPi) * 100,
     [](Painter& p, const Affine2& m, const Fill&) {
         p.FillRoundedRect({-3, -2, 6, 4}, 1, 10, m, WhiteGradient());
     }},
    {"PillTurned", 60 * 20 - (4 - kPi) * 100,
     [](Painter& p, const Affine2& m, const Fill& f) {
         p.FillRoundedRect({-3, -1, 6, 2}, 1, 10, m * Affine2::Rotate(30), f);
     }},
    {"SquareTurned", 40 * 40,
     [](Painter& p, const Affine2& m, const Fill& f) {
         p.FillRoundedRect({-2, -2, 4, 4}, 0, 10, m * Affine2::Rotate(20), f);
     }},
    {"Ring", kPi*(625 - 225),
     [](Painter& p, const Affine2& m, const Fill& f) {
         std::vector<Vec2> outer, inner;
         ShapeGeometry::Ellipse(outer, {-2.5f, -2.5f, 5, 5}, 10);
         for (Vec2 q : outer)
             inner.push_back(q * 0.6f);
         p.FillBand(outer, inner, m, f);
     }},
    {"RoundedFrame", (60 * 40 - (4 - kPi) * 100) - (40 * 20),
     [](Painter& p, const Affine2& m, const Fill& f) {
         std::vector<Vec2> outer, inner;
         ShapeGeometry::RoundedRectangle(outer, {-3, -2, 6, 4}, 1, 10);
         ShapeGeometry::RoundedRectangleInset(inner, {-3, -2, 6, 4}, 1, 1, 10,
                                              static_cast<int>(outer.size()));
         p.FillBand(outer, inner, m, f);
     }},
    {"ThreeQuarterSweep", 0.75f * kPi * 625,
     [](Painter& p, const Affine2& m, const Fill& f) {
         std::vector<Vec2> fan;
         ShapeGeometry::RadialSweep(fan, {-2.5f, -2.5f, 5, 5}, 0.75f, true, true);
         p.FillFan(fan, m, f);
     }},
    {"FullSweep", kPi * 625,
     [](Painter& p, const Affine2& m, const Fill& f) {
         std::vector<Vec2> fan;
         ShapeGeometry::RadialSweep(fan, {-2.5f, -2.5f, 5, 5}, 1, true, true);
         p.FillFan(fan, m, f);
     }},
};

// A black software-rendered surface, drawn on by one painter; the painter flushes as it goes.
std::unique_ptr<RenderBackend> Draw(const std::function<void(Painter&)>& draw) {
    auto opened = CreateOffscreenBackend(kSize, kSize);
    EXPECT_TRUE(opened) << (opened ? "" : opened.Error().message);
    if (!opened) return nullptr;
    auto backend = std::move(*opened);
    backend->Clear(Color::Black());
    Painter p(*backend);
    draw(p);
    p.Flush();
    return backend;
}

class AntiAliased : public testing::TestWithParam<ShapeCase> {};

TEST_P(AntiAliased, EdgesAreSmoothAndTheAreaIsTheShapes) {
    auto backend = Draw([this](Painter& p) { GetParam().draw(p, Map(0), White()); });
    ASSERT_TRUE(backend);
    float covered = 0;
    int partial = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float v = backend->ReadPixel(x, y).g;
            covered += v;
            if (v > 0.1f && v < 0.9f) ++partial;
        }
    // A shape drawn half a pixel too fat or thin all round is 4 to 5 % off; the software
    // renderer puts corners on half pixels, which costs about 1 %.
    const float area = GetParam().area;
    EXPECT_NEAR(covered, area, 0.025f * area);
    // Hard edges have no part-covered pixels; a smooth one has them all along its outline.
    EXPECT_GT(partial, static_cast<int>(std::sqrt(area)));
}

INSTANTIATE_TEST_SUITE_P(Painter, AntiAliased, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                             return std::string(info.param.name);
                         });

// Two halves of one shape meet without a seam: the fade is only on the outline.
TEST(AntiAliasedFill, TheInsideHasNoSeams) {
    auto backend = Draw([](Painter& p) {
        p.FillRoundedRect({-3, -2, 6, 4}, 1, 10, Map(23), WhiteGradient());
        p.FillEllipse({-1.5f, -1.5f, 3, 3}, 10, Map(0) * Affine2::Rotate(40), White());
    });
    ASSERT_TRUE(backend);
    for (int y = 30; y < 42; ++y)
        for (int x = 26; x < 46; ++x)
            EXPECT_GT(backend->ReadPixel(x, y).g, 0.98f) << x << "," << y;
}

// A rounded box centred on the pixel grid comes out the same mirrored either way: its straight middle,
// worked out once for many rows, meets each corner on the row it should.
TEST(AntiAliasedFill, RoundedBoxesAreSymmetric) {
    for (float scale : {10.0f, 10.35f, 7.9f}) {
        auto backend = Draw([scale](Painter& p) {
            p.FillRoundedRect({-3, -2, 6, 4}, 1.2f, 10,
                              Affine2::Translate({36, 36}) * Affine2::Scale({scale, -scale}), White());
        });
        ASSERT_TRUE(backend);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const float v = backend->ReadPixel(x, y).g;
                ASSERT_NEAR(v, backend->ReadPixel(kSize - 1 - x, y).g, 0.03f)
                    << x << "," << y << " " << scale;
                ASSERT_NEAR(v, backend->ReadPixel(x, kSize - 1 - y).g, 0.03f)
                    << x << "," << y << " " << scale;
            }
    }
}

} // namespace
