// The software renderer's rasteriser: exact premultiplied blending, pixels drawn by their centres,
// shared triangle edges drawn once, the clip, gradients and pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/RenderBackend.h"
#include "engine/render/detail/PixelMath.h"
#include "engine/render/detail/SoftwareCanvas.h"

using namespace engine;

namespace {

constexpr uint32_t kGrey = 0xFF404040u;

uint32_t Channel(uint32_t p, int shift) {
    return (p >> shift) & 0xFF;
}

// src over dst done in real numbers, each channel rounded once.
uint32_t ReferenceOver(uint32_t src, uint32_t dst) {
    const double keep = 255 - Channel(src, 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= (Channel(src, shift) + static_cast<uint32_t>(std::lround(Channel(dst, shift) * keep / 255)))
               << shift;
    return out;
}

Vertex At(float x, float y, Rgba8 c, Vec2 uv = {}) {
    return {{x, y}, c, uv};
}

// Corners clockwise from the top left, as two triangles sharing a diagonal.
void FillQuad(SoftwareCanvas& c, Vertex a, Vertex b, Vertex cc, Vertex d, bool blend,
              const Texture* texture = nullptr) {
    const Vertex v[] = {a, b, cc, d};
    const int idx[] = {0, 1, 2, 0, 2, 3};
    c.FillTriangles(v, 4, idx, 6, texture, blend);
}

std::vector<uint32_t> Picture(const SoftwareCanvas& c) {
    std::vector<uint32_t> all;
    for (int y = 0; y < c.height(); ++y)
        all.insert(all.end(), c.Row(y), c.Row(y) + c.width());
    return all;
}

TEST(PixelMath, DivisionsBy255RoundExactly) {
    for (uint32_t x = 0; x <= 255 * 255; ++x)
        ASSERT_EQ(pixel::Div255(x), static_cast<uint32_t>(std::lround(x / 255.0))) << x;
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t b = 0; b < 256; ++b)
            ASSERT_EQ(pixel::MulBytes(a, b), pixel::Div255(a * b)) << a << " " << b;
}

// Every alpha over every channel value, in each of the four channels: the row blends, the packed
// blend of single pixels and the reference agree.
TEST(PixelMath, RowBlendsMatchTheExactBlend) {
    std::vector<uint32_t> row(256);
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
        const uint32_t src = pixel::Premultiply(200, 90, 30, alpha);
        for (uint32_t d = 0; d < 256; ++d)
            row[d] = (d << 24) | ((255 - d) << 16) | (d / 2 << 8) | d;
        const std::vector<uint32_t> before = row;
        pixel::BlendRow(row.data(), 256, src);
        for (uint32_t d = 0; d < 256; ++d) {
            ASSERT_EQ(row[d], ReferenceOver(src, before[d])) << alpha << " " << d;
            ASSERT_EQ(pixel::Over(src, before[d]), row[d]) << alpha << " " << d;
        }
    }
}

TEST(PixelMath, TintedPictureRowsMatchTheExactBlend) {
    const uint32_t tints[] = {0xFFFFFFFFu, pixel::Premultiply(40, 200, 120, 180),
                              pixel::Premultiply(255, 0, 0, 1)};
    for (uint32_t tint : tints) {
        std::vector<uint32_t> picture(256), row(256, kGrey);
        for (uint32_t a = 0; a < 256; ++a)
            picture[a] = pixel::Premultiply(255, 128, a, a);
        pixel::BlendTintedRow(row.data(), picture.data(), 256, tint);
        for (uint32_t a = 0; a < 256; ++a)
            ASSERT_EQ(row[a], ReferenceOver(pixel::Modulate(picture[a], tint), kGrey)) << tint << " " << a;
    }
}

TEST(SoftwareCanvas, RectanglesCoverThePixelsWhoseCentresTheyHold) {
    SoftwareCanvas c(10, 10);
    c.Clear(0xFF000000u);
    const Rect r{2.4f, 3.6f, 4.2f, 2.0f}; // x 2.4..6.6: centres 2.5 to 6.5; y 3.6..5.6: 4.5 and 5.5
    c.FillRects(&r, 1, 0xFFFFFFFFu);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(c.Row(y)[x], (x >= 2 && x <= 6 && y >= 4 && y <= 5) ? 0xFFFFFFFFu : 0xFF000000u)
                << x << "," << y;
}

// Narrow rectangles (the edge pixels of shapes) and wide ones blend alike, each pixel once.
TEST(SoftwareCanvas, TranslucentRectanglesBlendEachPixelOnce) {
    const uint32_t colour = pixel::Premultiply(30, 200, 90, 77);
    for (float width : {1.0f, 3.0f, 7.0f, 8.0f, 21.0f}) {
        SoftwareCanvas c(24, 4);
        c.Clear(kGrey);
        const Rect rows[] = {{0, 1, width, 1}, {0, 2, width, 2}};
        c.FillRects(rows, 2, colour);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_EQ(c.Row(y)[x], (y >= 1 && x < width) ? ReferenceOver(colour, kGrey) : kGrey)
                    << width << ": " << x << "," << y;
    }
}

// A translucent fan around a centre and a translucent quad of two triangles: inside, every pixel is
// blended exactly once, so a seam (a pixel left out) or a double edge (drawn twice) shows.
TEST(SoftwareCanvas, TrianglesSharingAnEdgeDrawItsPixelsOnce) {
    SoftwareCanvas c(64, 64);
    c.Clear(kGrey);
    const Rgba8 colour{250, 40, 10, 128};
    std::vector<Vertex> v{At(32.3f, 31.7f, colour)};
    const int sides = 37;
    for (int i = 0; i < sides; ++i) {
        const float t = 6.2831853f * static_cast<float>(i) / sides;
        v.push_back(At(32.3f + 25 * std::cos(t), 31.7f + 25 * std::sin(t), colour));
    }
    std::vector<int> fan;
    for (int i = 1; i <= sides; ++i)
        fan.insert(fan.end(), {0, i, i % sides + 1});
    c.FillTriangles(v.data(), static_cast<int>(v.size()), fan.data(), static_cast<int>(fan.size()), nullptr,
                    true);
    const uint32_t once = ReferenceOver(pixel::Premultiply(250, 40, 10, 128), kGrey);
    int inside = 0;
    for (int y = 10; y < 54; ++y)
        for (int x = 10; x < 54; ++x)
            if (std::hypot(x + 0.5f - 32.3f, y + 0.5f - 31.7f) < 23) {
                ASSERT_EQ(c.Row(y)[x], once) << x << "," << y;
                ++inside;
            }
    EXPECT_GT(inside, 1500);

    SoftwareCanvas q(16, 16);
    q.Clear(kGrey);
    FillQuad(q, At(2.5f, 1.2f, colour), At(13.1f, 2.7f, colour), At(12.4f, 14.9f, colour),
             At(1.8f, 13.3f, colour), true);
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            ASSERT_EQ(q.Row(y)[x], once) << x << "," << y;

    // A diamond cut down its middle: its side corners lie on the centres of row 6, where each
    // triangle changes from one edge to the next, and the row is still drawn whole, once.
    SoftwareCanvas s(16, 16);
    s.Clear(kGrey);
    const Vertex diamond[] = {At(8, 0.2f, colour), At(15, 6.5f, colour), At(8.3f, 13.8f, colour),
                              At(1, 6.5f, colour)};
    const int halves[] = {0, 1, 2, 0, 2, 3};
    s.FillTriangles(diamond, 4, halves, 6, nullptr, true);
    for (int x = 2; x < 14; ++x)
        ASSERT_EQ(s.Row(6)[x], once) << x;
}

TEST(SoftwareCanvas, TrianglesCoverThePixelsWhoseCentresTheyHold) {
    SoftwareCanvas c(10, 10);
    c.Clear(0xFF000000u);
    // The square 2..6 as two triangles: pixels 2 to 5 both ways, the edges on pixel boundaries.
    const Rgba8 white{255, 255, 255, 255};
    FillQuad(c, At(2, 2, white), At(6, 2, white), At(6, 6, white), At(2, 6, white), false);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(c.Row(y)[x], (x >= 2 && x < 6 && y >= 2 && y < 6) ? 0xFFFFFFFFu : 0xFF000000u)
                << x << "," << y;
}

TEST(SoftwareCanvas, NothingIsDrawnOutsideTheClip) {
    SoftwareCanvas c(20, 20);
    c.Clear(kGrey);
    const Rect clip{5, 6, 7, 8};
    c.SetClip(&clip);
    const Rect all{-100, -100, 300, 300};
    c.FillRects(&all, 1, pixel::Premultiply(255, 0, 0, 100));
    const Rgba8 red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    const Vertex v[] = {At(-50, -50, red), At(80, -50, blue), At(-50, 80, red)};
    c.FillTriangles(v, 3, nullptr, 3, nullptr, true);
    Texture picture(std::vector<uint32_t>(4, 0xFF00FF00u), 2, 2);
    c.DrawPicture(picture, {0, 0, 2, 2}, {-10, -10, 40, 40}, 0xFFFFFFFFu, false, false);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 5 && x < 12 && y >= 6 && y < 14;
            EXPECT_EQ(c.Row(y)[x] == kGrey, !inside) << x << "," << y;
        }
    c.SetClip(nullptr);
    c.FillRects(&all, 1, 0xFFFFFFFFu);
    EXPECT_EQ(c.Row(0)[0], 0xFFFFFFFFu);
}

// A vertical gradient on an upright quad keeps each row one colour and runs from the top colour to
// the bottom one; a horizontal one changes steadily along the row.
TEST(SoftwareCanvas, GradientsRunFromCornerToCorner) {
    for (bool blend : {false, true}) {
        SoftwareCanvas c(40, 40);
        c.Clear(0xFF000000u);
        const Rgba8 top{250, 0, 0, 255}, bottom{0, 0, 250, 255};
        FillQuad(c, At(0, 0, top), At(40, 0, top), At(40, 40, bottom), At(0, 40, bottom), blend);
        for (int y = 0; y < 40; ++y)
            for (int x = 1; x < 40; ++x)
                ASSERT_EQ(c.Row(y)[x], c.Row(y)[0]) << x << "," << y << " blend " << blend;
        EXPECT_GE(Channel(c.Row(0)[0], 16), 240u);
        EXPECT_GE(Channel(c.Row(39)[0], 0), 240u);
        EXPECT_NEAR(Channel(c.Row(20)[0], 16), 125.0, 8.0);
        EXPECT_EQ(Channel(c.Row(20)[0], 24), 255u);
    }
    SoftwareCanvas c(40, 4);
    c.Clear(0xFF000000u);
    const Rgba8 left{0, 0, 0, 255}, right{255, 255, 255, 255};
    FillQuad(c, At(0, 0, left), At(40, 0, right), At(40, 4, right), At(0, 4, left), true);
    for (int x = 1; x < 40; ++x) {
        EXPECT_GT(Channel(c.Row(2)[x], 8), Channel(c.Row(2)[x - 1], 8)) << x;
        EXPECT_NEAR(Channel(c.Row(2)[x], 8), (x + 0.5) * 255 / 40, 1.0) << x;
    }
}

// Pixel for pixel, a picture lands as it is (times the tint); flipped, its rows and columns turn.
TEST(SoftwareCanvas, PicturesCopyTintAndFlip) {
    const uint32_t a = pixel::Premultiply(255, 0, 0, 255), b = pixel::Premultiply(0, 255, 0, 128),
                   cc = pixel::Premultiply(0, 0, 255, 255), d = 0;
    Texture picture(std::vector<uint32_t>{a, b, cc, d}, 2, 2);
    struct Case {
        bool flipX, flipY;
        uint32_t topLeft, topRight, bottomLeft, bottomRight;
    };
    for (const Case& k : {Case{false, false, a, b, cc, d}, Case{true, false, b, a, d, cc},
                          Case{false, true, cc, d, a, b}, Case{true, true, d, cc, b, a}}) {
        SoftwareCanvas c(4, 4);
        c.Clear(kGrey);
        const uint32_t tint = pixel::Premultiply(255, 255, 255, 200);
        c.DrawPicture(picture, {0, 0, 2, 2}, {1, 1, 2, 2}, tint, k.flipX, k.flipY);
        const auto want = [&](uint32_t p) { return ReferenceOver(pixel::Modulate(p, tint), kGrey); };
        EXPECT_EQ(c.Row(1)[1], want(k.topLeft)) << k.flipX << k.flipY;
        EXPECT_EQ(c.Row(1)[2], want(k.topRight)) << k.flipX << k.flipY;
        EXPECT_EQ(c.Row(2)[1], want(k.bottomLeft)) << k.flipX << k.flipY;
        EXPECT_EQ(c.Row(2)[2], want(k.bottomRight)) << k.flipX << k.flipY;
        EXPECT_EQ(c.Row(0)[0], kGrey);
        EXPECT_EQ(c.Row(3)[3], kGrey);
    }
}

// A picture on triangles (a turned text) samples it through the corners' uv and tints it by their
// colours; opaque white corners show it as it is.
TEST(SoftwareCanvas, TexturedTrianglesShowThePicture) {
    std::vector<uint32_t> pixels(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            pixels[y * 16 + x] = x < 8 ? 0xFFFF0000u : 0xFF0000FFu;
    Texture picture(pixels, 16, 16);
    SoftwareCanvas c(16, 16);
    c.Clear(0xFF000000u);
    const Rgba8 white{255, 255, 255, 255};
    FillQuad(c, At(0, 0, white, {0, 0}), At(16, 0, white, {1, 0}), At(16, 16, white, {1, 1}),
             At(0, 16, white, {0, 1}), true, &picture);
    EXPECT_EQ(c.Row(5)[3], 0xFFFF0000u);
    EXPECT_EQ(c.Row(12)[12], 0xFF0000FFu);
    // Half the tint's alpha lets half the black through.
    SoftwareCanvas half(16, 16);
    half.Clear(0xFF000000u);
    const Rgba8 see{255, 255, 255, 128};
    const Vertex w[] = {At(0, 0, see, {0, 0}), At(16, 0, see, {1, 0}), At(16, 16, see, {1, 1})};
    half.FillTriangles(w, 3, nullptr, 3, &picture, true);
    EXPECT_EQ(half.Row(2)[14], 0xFF000080u);
    EXPECT_EQ(half.Row(14)[2], 0xFF000000u); // outside the triangle
}

// Edge pixels handed over as runs come out as the batches of rectangles, one a coverage level, that
// every other backend draws them as: narrow and wide runs, several rows high, cut by the clip and the
// surface's edge; levels outside 1..levels-1 draw nothing.
TEST(SoftwareCanvas, CoverageRunsMatchOneBatchOfRectanglesALevel) {
    const CoverageRun runs[] = {{1, 1, 1, 1, 1},   {2, 1, 3, 2, 63}, {0, 4, 12, 1, 32}, {-3, 6, 5, 3, 17},
                                {9, 8, 20, 1, 48}, {5, 10, 2, 1, 0}, {7, 10, 2, 1, 64}, {6, 2, 1, 1, 40},
                                {11, 13, 1, 5, 7}, {4, 11, 9, 2, 60}};
    const Rect clip{0, 0, 14, 14};
    const Color colour{0.9f, 0.3f, 0.6f, 0.8f};
    auto draw = [&](bool asRuns) {
        auto backend = CreateOffscreenBackend(16, 16).Value();
        backend->Clear({0.25f, 0.5f, 0.75f, 1});
        backend->SetClip(&clip);
        if (asRuns)
            backend->FillCoverage(runs, static_cast<int>(std::size(runs)), 64, colour);
        else
            backend->RenderBackend::FillCoverage(runs, static_cast<int>(std::size(runs)), 64, colour);
        std::vector<Color> pixels;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                pixels.push_back(backend->ReadPixel(x, y));
        return pixels;
    };
    const std::vector<Color> runsDrawn = draw(true), rectsDrawn = draw(false);
    for (int i = 0; i < 16 * 16; ++i)
        ASSERT_TRUE(runsDrawn[i] == rectsDrawn[i]) << "pixel " << i % 16 << ", " << i / 16;
    // The runs drew: the clip cut the wide one at 14 and nothing went past it.
    EXPECT_FALSE(runsDrawn[8 * 16 + 13] == runsDrawn[8 * 16 + 14]);
    EXPECT_TRUE(runsDrawn[8 * 16 + 14] == runsDrawn[15 * 16 + 15]);
    EXPECT_TRUE(runsDrawn[10 * 16 + 5] == runsDrawn[15 * 16 + 15]);
    EXPECT_TRUE(runsDrawn[10 * 16 + 7] == runsDrawn[15 * 16 + 15]);
}

TEST(SoftwareCanvas, ClearFillsEverythingAndLiftsTheClip) {
    SoftwareCanvas c(8, 8);
    const Rect clip{2, 2, 2, 2};
    c.SetClip(&clip);
    c.Clear(kGrey);
    EXPECT_EQ(Picture(c), std::vector<uint32_t>(64, kGrey));
    const Rect all{0, 0, 8, 8};
    c.FillRects(&all, 1, 0xFFFFFFFFu);
    EXPECT_EQ(Picture(c), std::vector<uint32_t>(64, 0xFFFFFFFFu));
}

} // namespace
