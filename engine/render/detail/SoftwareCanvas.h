#pragma once
// The software renderer's own rasteriser: an opaque surface of 0xAARRGGBB pixels that rectangles,
// triangles and pictures are drawn into. A pixel is drawn when its centre is inside the shape (a
// triangle's left and top edges count as inside, its right and bottom ones do not, so triangles that
// share an edge never draw a pixel twice). Colours blend premultiplied; pictures are premultiplied
// already (Texture::Pixels).
#include <cstdint>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Texture.h"
#include "engine/render/Vertex.h"

namespace engine {

class SoftwareCanvas {
public:
    SoftwareCanvas(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    const uint32_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }

    // The whole surface in one colour (0xAARRGGBB); the clip is lifted.
    void Clear(uint32_t argb);
    // Drawing stays inside the pixels [x0, x1) × [y0, y1); null lifts the limit.
    void SetClip(const Rect* pixels);

    // Rectangles whose edges round to whole pixels, in one premultiplied colour.
    void FillRects(const Rect* rects, int count, uint32_t premultiplied);
    // Runs of edge pixels, each in the premultiplied colour of its level (levels of them).
    void FillCoverage(const CoverageRun* runs, int count, const uint32_t* colourOfLevel, int levels);
    // Triangles with colours interpolated from their corners, textured when texture has pixels
    // (uv of 0..1 across it). blend false: the colours are opaque and replace the pixels under them.
    void FillTriangles(const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                       const Texture* texture, bool blend);
    // Part of a picture (src in its pixels) into a rectangle, filtered linearly when the sizes differ,
    // each pixel times the premultiplied tint.
    void DrawPicture(const Texture& texture, const Rect& src, const Rect& dst, uint32_t tint, bool flipX,
                     bool flipY);

private:
    struct Span {
        int x0, x1;
    };
    void FillSpan(uint32_t* row, Span s, uint32_t premultiplied, bool blend) const;
    void Triangle(const Vertex& a, const Vertex& b, const Vertex& c, const Texture* texture, bool blend);

    int width_, height_;
    std::vector<uint32_t> pixels_;
    std::vector<uint32_t> scratch_; // a row of a picture flipped, or of shaded pixels
    int clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;
};

} // namespace engine
