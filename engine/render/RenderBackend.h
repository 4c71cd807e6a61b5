#pragma once
// Where frames go: a window, an offscreen surface, or nowhere. Everything is drawn as triangles in
// output pixels (origin top-left, y down); the render system above works out where.
#include <filesystem>
#include <memory>
#include <string>

#include "common/Result.h"
#include "engine/math/Vector.h"
#include "engine/render/Texture.h"
#include "engine/render/Vertex.h"

struct SDL_Surface;

namespace engine {

enum class BackendKind { Null, Offscreen, Window };

// A run of a shape's edge pixels, [x, x + width) × [y, y + height) in whole output pixels, drawn at
// level / levels of its colour's opacity.
struct CoverageRun {
    int x, y, width, height, level;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual BackendKind Kind() const = 0;
    // Pixels of the whole output (the window's drawable area, or the surface).
    virtual Vec2 OutputSize() const = 0;
    // Whether anything drawn is visible; the null backend skips the whole draw pass.
    virtual bool Draws() const = 0;

    virtual void Clear(Color colour) = 0;
    // Triangles in output pixels; texture may be null for plain colours. blend false promises every
    // vertex is opaque, which lets the software renderer write pixels without blending.
    virtual void DrawGeometry(const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                              const Texture* texture, bool blend) = 0;
    // Axis-aligned rectangles of one colour in output pixels (the fast path of the software renderer).
    virtual void FillRects(const Rect* rects, int count, Color colour) = 0;
    // Edge pixels of one colour, each run at its own part of the colour's opacity (level of levels,
    // 0 < level < levels); no two runs share a pixel. By default one batch of rectangles a level.
    virtual void FillCoverage(const CoverageRun* runs, int count, int levels, Color colour);
    // Part of a texture (src in texture pixels) into an axis-aligned rectangle, tinted.
    virtual void DrawTexture(const Texture& texture, const Rect& src, const Rect& dst, Color tint, bool flipX,
                             bool flipY) = 0;
    // Limits drawing to a rectangle of output pixels; null clears the limit.
    virtual void SetClip(const Rect* pixels) = 0;
    virtual void Present() = 0;

    // Uploads a picture; the null backend keeps its size only.
    virtual std::unique_ptr<Texture> CreateTexture(SDL_Surface* surface) = 0;
    // Writes the current frame (before Present) as a PNG.
    virtual common::Status SavePNG(const std::filesystem::path& file) = 0;
    // Reads one pixel of the current frame (tests); transparent black when nothing is drawn.
    virtual Color ReadPixel(int x, int y) = 0;

    // Moves window events into the engine (pointer, text entry, close). Nothing for the others.
    virtual void PumpEvents() {}
};

// The three backends. A window that cannot open says why.
std::unique_ptr<RenderBackend> CreateNullBackend(Vec2 size);
common::Result<std::unique_ptr<RenderBackend>> CreateOffscreenBackend(int width, int height);
common::Result<std::unique_ptr<RenderBackend>> CreateWindowBackend(int width, int height,
                                                                   const std::string& title);

} // namespace engine
