// Pictures laid on triangles (texts, sprites) reach the frame wherever and at whatever scale they are
// drawn, and a draw the renderer refuses is said in the log rather than left as a silent hole.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/ShapeGeometry.h"

using namespace engine;

namespace {
// An offscreen frame and a white picture of the given size uploaded to it.
struct Canvas {
    std::unique_ptr<RenderBackend> backend;
    std::unique_ptr<Texture> picture;
};

Canvas OpenWithPicture(int w, int h, int pictureW, int pictureH) {
    Canvas c;
    auto opened = CreateOffscreenBackend(w, h);
    if (!opened) {
        ADD_FAILURE() << opened.Error().message;
        return c;
    }
    c.backend = std::move(*opened);
    if (SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, pictureW, pictureH, 32, SDL_PIXELFORMAT_ARGB8888)) {
        SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
        c.picture = c.backend->CreateTexture(s);
        SDL_FreeSurface(s);
    }
    return c;
}

size_t RefusalLines(const LogCapture& log) {
    size_t n = 0;
    for (const auto& line : log.Lines())
        n += line.text.find("The renderer refuse") != std::string::npos;
    return n;
}
} // namespace

// A text is placed on whole output pixels by moving its local box a fraction of a unit, so the
// box's corners, mapped back to the picture, can miss 0 or 1 by a rounding step. The consent form's
// paragraph at a phone's pixel ratio was one such box, and SDL refused it.
TEST(PicturesOnQuads, EveryPlaceAndScaleIsDrawn) {
    Canvas canvas = OpenWithPicture(160, 120, 64, 32);
    ASSERT_NE(canvas.picture, nullptr);
    RenderBackend& backend = *canvas.backend;
    LogCapture log;
    int missing = 0, cases = 0;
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
            fill.texture = canvas.picture.get();
            fill.bounds = box;
            backend.Clear(Color::Black());
            {
                Painter painter(backend);
                painter.FillPolygon(quad, m, fill);
            }
            const Vec2 centre = m.Apply({x + w / 2, y + h / 2});
            ++cases;
            if (backend.ReadPixel(static_cast<int>(centre.x), static_cast<int>(centre.y)).r < 0.9f) {
                ++missing;
                ADD_FAILURE() << "not drawn at scale " << scale << ", box " << x << ", " << y << " " << w
                              << "x" << h;
            }
            if (missing > 3) return;
        }
    }
    EXPECT_EQ(RefusalLines(log), 0u);
    EXPECT_EQ(cases, 240);
}

// A picture's corner past its edge, which SDL's renderer refuses (the window says so in its log, once),
// is drawn by the offscreen rasteriser with the picture's edge repeated: no hole, nothing to say.
TEST(PicturesOnQuads, ACornerPastThePicturesEdgeIsDrawnOffscreen) {
    Canvas canvas = OpenWithPicture(40, 40, 4, 4);
    ASSERT_NE(canvas.picture, nullptr);
    Vertex v[3];
    v[0].position = {0, 0};
    v[1].position = {30, 0};
    v[2].position = {0, 30};
    v[1].uv = {1.5f, 0};
    v[2].uv = {0, 1};
    for (Vertex& each : v)
        each.color = Rgba8::From(Color::White());
    const int indices[] = {0, 1, 2};
    LogCapture log;
    canvas.backend->Clear(Color::Black());
    canvas.backend->DrawGeometry(v, 3, indices, 3, canvas.picture.get(), true);
    EXPECT_GT(canvas.backend->ReadPixel(20, 3).r, 0.9f);
    EXPECT_GT(canvas.backend->ReadPixel(3, 3).r, 0.9f);
    EXPECT_EQ(RefusalLines(log), 0u);
}
