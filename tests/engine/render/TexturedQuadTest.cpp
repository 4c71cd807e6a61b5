// Pictures laid on triangles (texts, sprites) reach the backend with texture coordinates it takes,
// wherever and at whatever scale they are drawn; and a draw the window's renderer refuses is said in
// the log rather than left as a silent hole.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/log/Log.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/ShapeGeometry.h"

using namespace engine;

namespace {
// Keeps the texture coordinates of every triangle it is handed.
class UvRecorder final : public RenderBackend {
public:
    BackendKind Kind() const override { return BackendKind::Null; }
    Vec2 OutputSize() const override { return {160, 120}; }
    bool Draws() const override { return true; }
    void Clear(Color) override {}
    void DrawGeometry(const Vertex* v, int nv, const int*, int, const Texture*, bool) override {
        for (int i = 0; i < nv; ++i)
            uvs.push_back(v[i].uv);
    }
    void FillRects(const Rect*, int, Color) override {}
    void DrawTexture(const Texture&, const Rect&, const Rect&, Color, bool, bool) override { ++copies; }
    void SetClip(const Rect*) override {}
    void Present() override {}
    std::unique_ptr<Texture> CreateTexture(SDL_Surface*) override { return nullptr; }
    common::Status SavePNG(const std::filesystem::path&) override { return {}; }
    Color ReadPixel(int, int) override { return Color::Clear(); }

    std::vector<Vec2> uvs;
    int copies = 0;
};

size_t RefusalLines(const LogCapture& log) {
    size_t n = 0;
    for (const auto& line : log.Lines())
        n += line.text.find("The renderer refuse") != std::string::npos;
    return n;
}
} // namespace

// A text is placed on whole output pixels by moving its local box a fraction of a unit, so the
// box's corners, mapped back to the picture, can miss 0 or 1 by a rounding step; SDL's renderer
// refuses a whole batch for one such coordinate. The consent form's paragraph at a phone's pixel
// ratio was such a box, and was never drawn.
TEST(PicturesOnQuads, TextureCoordinatesStayOnThePictureAtEveryPlaceAndScale) {
    UvRecorder backend;
    Texture picture(nullptr, 64, 32);
    int cases = 0, outside = 0, triangles = 0;
    // Output pixels per layout unit: a small window, the native window, a phone at 1 and at 2.625.
    for (float scale : {0.38148f, 0.5f, 1.00093f, 2.4313f}) {
        for (int step = 0; step < 60; ++step) {
            const float w = 64 / scale, h = 32 / scale;
            const float x = 3.1f + step * 0.731f / scale, y = 7.7f + step * 0.377f / scale;
            // Layout y points up; the output's points down from its top.
            const Affine2 m{scale, 0, 0, -scale, 20.25f, 100.5f};
            Rect box{x, y, w, h};
            std::vector<Vec2> quad;
            ShapeGeometry::Rectangle(quad, box);
            Fill fill;
            fill.texture = &picture;
            fill.bounds = box;
            backend.uvs.clear();
            backend.copies = 0;
            {
                Painter painter(backend);
                painter.FillPolygon(quad, m, fill);
            }
            ++cases;
            // A box that maps back onto its bounds exactly is copied whole; the others go as triangles.
            if (backend.copies == 1 && backend.uvs.empty()) continue;
            ++triangles;
            ASSERT_EQ(backend.uvs.size(), 4u);
            for (Vec2 uv : backend.uvs)
                if (uv.x < 0 || uv.x > 1 || uv.y < 0 || uv.y > 1) {
                    ++outside;
                    ADD_FAILURE() << "uv (" << uv.x << ", " << uv.y << ") at scale " << scale << ", box " << x
                                  << ", " << y << " " << w << "x" << h;
                }
            // Each corner still maps to its own corner of the picture.
            EXPECT_FLOAT_EQ(backend.uvs[0].x + backend.uvs[2].x, 1.0f) << scale << " " << step;
            if (outside > 3) return;
        }
    }
    EXPECT_EQ(cases, 240);
    EXPECT_GT(triangles, 0)
        << "no box of the table goes as triangles: the table no longer shows the rounding";
}

// The window's renderer refuses a picture's corner past its edge; the frame goes on, and the log
// says so once, not on every frame that repeats it. Needs a display (xvfb-run gives one).
TEST_F(RenderTest, ADrawTheWindowRefusesIsLoggedOnce) {
    auto opened = CreateWindowBackend(40, 40, "refusal");
    if (!opened) GTEST_SKIP() << "no window: " << opened.Error().message;
    RenderBackend& backend = **opened;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    auto picture = backend.CreateTexture(s);
    SDL_FreeSurface(s);
    ASSERT_NE(picture, nullptr);
    Vertex v[3];
    v[0].position = {0, 0};
    v[1].position = {30, 0};
    v[2].position = {0, 30};
    v[1].uv = {1.5f, 0};
    v[2].uv = {0, 1};
    const int indices[] = {0, 1, 2};
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        backend.DrawGeometry(v, 3, indices, 3, picture.get(), true);
        backend.Present();
    }
    EXPECT_EQ(RefusalLines(log), 1u);
    EXPECT_TRUE(log.Contains("refused to draw triangles", LogLevel::Error));
}
