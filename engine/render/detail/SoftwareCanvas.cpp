#include "engine/render/detail/SoftwareCanvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/detail/PixelMath.h"

namespace engine {

namespace {

// Coordinates far outside any surface are held here, so they stay whole numbers of pixels.
constexpr float kFar = 1.0e6f;

float Held(float v) {
    return std::min(kFar, std::max(-kFar, v)); // a NaN comes out as -kFar
}

int Floor(float v) {
    const int t = static_cast<int>(v);
    return t - (v < static_cast<float>(t) ? 1 : 0);
}

// The pixel edge nearest to v: a rectangle covers the pixels whose centres it holds.
int PixelEdge(float v) {
    return Floor(Held(v) + 0.5f);
}

// The first pixel whose centre is at v or beyond.
int FirstCentre(float v) {
    return -Floor(0.5f - Held(v));
}

// Blending over large areas is most of a frame's work: on x86 with GCC the rows are compiled a
// second time for AVX2 (twice the pixels an instruction), picked when the processor has it. Not under
// ThreadSanitizer: the loader runs the picking function before the sanitizer's runtime is ready, and
// its instrumented code crashes the program before main.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) &&                 \
    !defined(__SANITIZE_THREAD__)
#define TUMBRA_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TUMBRA_ROW_CLONES
#endif

TUMBRA_ROW_CLONES void BlendSpan(uint32_t* row, int count, uint32_t colour) {
    pixel::BlendRow(row, count, colour);
}

TUMBRA_ROW_CLONES void BlendPictureSpan(uint32_t* row, const uint32_t* picture, int count, uint32_t tint) {
    pixel::BlendTintedRow(row, picture, count, tint);
}

// A row's premultiplied colour: its channels (red, green, blue, alpha; 0..255) at the first pixel,
// and their steps a pixel on.
struct RowShade {
    float start[4], step[4];
    uint32_t At(float i) const {
        const float a = std::min(255.0f, std::max(0.0f, start[3] + i * step[3]));
        auto byte = [](float v) { return static_cast<uint32_t>(static_cast<int>(v + 0.5f)); };
        auto channel = [&](int k) { return byte(std::min(a, std::max(0.0f, start[k] + i * step[k]))); };
        return (byte(a) << 24) | (channel(0) << 16) | (channel(1) << 8) | channel(2);
    }
};

TUMBRA_ROW_CLONES void ShadeSpan(uint32_t* out, int count, const RowShade& shade) {
    const RowShade s = shade;
    for (int i = 0; i < count; ++i)
        out[i] = s.At(static_cast<float>(i));
}

float Clamp(float v, float lo, float hi) {
    return std::min(hi, std::max(lo, v));
}

uint32_t ToByte(float v) {
    return static_cast<uint32_t>(v + 0.5f);
}

// One edge of a triangle from its upper end down. Triangles sharing an edge work out the same x on
// it, whichever way round they list its ends.
struct Edge {
    float topX, topY, slope;
    Edge(Vec2 a, Vec2 b) {
        if (b.y < a.y) std::swap(a, b);
        topX = a.x, topY = a.y;
        slope = b.y > a.y ? (b.x - a.x) / (b.y - a.y) : 0.0f;
    }
    float At(float y) const { return topX + (y - topY) * slope; }
};

// A value across a triangle: at its first corner, and its change a pixel right and a pixel down.
struct Gradient {
    float at, dx, dy;
};

// The bilinear sample of premultiplied pixels at (u, v) in pixel units (pixel centres at whole
// numbers), held to the rectangle [x0, x1] × [y0, y1] of whole pixels.
uint32_t Sample(const uint32_t* pixels, int stride, float u, float v, int x0, int y0, int x1, int y1) {
    u = Clamp(u, static_cast<float>(x0), static_cast<float>(x1));
    v = Clamp(v, static_cast<float>(y0), static_cast<float>(y1));
    const int xa = static_cast<int>(u), ya = static_cast<int>(v);
    const int xb = std::min(xa + 1, x1), yb = std::min(ya + 1, y1);
    const auto wx = static_cast<uint32_t>((u - static_cast<float>(xa)) * 256.0f + 0.5f);
    const auto wy = static_cast<uint32_t>((v - static_cast<float>(ya)) * 256.0f + 0.5f);
    const uint32_t* top = pixels + static_cast<size_t>(ya) * stride;
    const uint32_t* bottom = pixels + static_cast<size_t>(yb) * stride;
    return pixel::Lerp(pixel::Lerp(top[xa], top[xb], wx), pixel::Lerp(bottom[xa], bottom[xb], wx), wy);
}

uint32_t Premultiplied(Rgba8 c) {
    return pixel::Premultiply(c.r, c.g, c.b, c.a);
}

} // namespace

SoftwareCanvas::SoftwareCanvas(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0u) {
    SetClip(nullptr);
}

void SoftwareCanvas::Clear(uint32_t argb) {
    SetClip(nullptr);
    std::fill(pixels_.begin(), pixels_.end(), argb);
}

void SoftwareCanvas::SetClip(const Rect* px) {
    clipX0_ = 0, clipY0_ = 0, clipX1_ = width_, clipY1_ = height_;
    if (!px) return;
    // Whole pixels from the corner, the size rounded, as the window's renderer cuts it.
    const int x = static_cast<int>(Held(px->x)), y = static_cast<int>(Held(px->y));
    clipX0_ = std::clamp(x, 0, width_);
    clipY0_ = std::clamp(y, 0, height_);
    clipX1_ = std::clamp(x + static_cast<int>(Held(px->width) + 0.5f), clipX0_, width_);
    clipY1_ = std::clamp(y + static_cast<int>(Held(px->height) + 0.5f), clipY0_, height_);
}

void SoftwareCanvas::FillSpan(uint32_t* row, Span s, uint32_t colour, bool blend) const {
    if (s.x1 <= s.x0) return;
    const uint32_t alpha = colour >> 24;
    if (!blend || alpha == 255) {
        std::fill(row + s.x0, row + s.x1, colour | 0xFF000000u);
        return;
    }
    if (alpha == 0) return;
    // The edge pixels of shapes come a few at a time: blended on the spot, without the call.
    if (s.x1 - s.x0 < 8) {
        for (int x = s.x0; x < s.x1; ++x)
            row[x] = pixel::Over(colour, row[x]);
        return;
    }
    BlendSpan(row + s.x0, s.x1 - s.x0, colour);
}

void SoftwareCanvas::FillRects(const Rect* rects, int count, uint32_t colour) {
    if ((colour >> 24) == 0) return;
    const bool opaque = (colour >> 24) == 255;
    for (int i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        const int x0 = std::max(clipX0_, PixelEdge(r.x)), x1 = std::min(clipX1_, PixelEdge(r.x + r.width));
        const int y0 = std::max(clipY0_, PixelEdge(r.y)), y1 = std::min(clipY1_, PixelEdge(r.y + r.height));
        if (x1 <= x0 || y1 <= y0) continue;
        uint32_t* row = pixels_.data() + static_cast<size_t>(y0) * width_;
        // One colour for every rectangle: opaque ones are plain stores, and the many one-pixel
        // rectangles of shapes' edges are blended without a call.
        if (opaque) {
            for (int y = y0; y < y1; ++y, row += width_)
                std::fill(row + x0, row + x1, colour);
        } else if (x1 - x0 < 8) {
            for (int y = y0; y < y1; ++y, row += width_)
                for (int x = x0; x < x1; ++x)
                    row[x] = pixel::Over(colour, row[x]);
        } else {
            for (int y = y0; y < y1; ++y, row += width_)
                BlendSpan(row + x0, x1 - x0, colour);
        }
    }
}

void SoftwareCanvas::FillCoverage(const CoverageRun* runs, int count, const uint32_t* colourOfLevel,
                                  int levels) {
    for (int i = 0; i < count; ++i) {
        const CoverageRun& r = runs[i];
        if (r.level <= 0 || r.level >= levels) continue;
        const int x0 = std::max(clipX0_, r.x), x1 = std::min(clipX1_, r.x + r.width);
        const int y0 = std::max(clipY0_, r.y), y1 = std::min(clipY1_, r.y + r.height);
        if (x1 <= x0 || y1 <= y0) continue;
        const uint32_t colour = colourOfLevel[r.level];
        uint32_t* row = pixels_.data() + static_cast<size_t>(y0) * width_;
        // Most runs are a pixel or two along a shape's side: blended on the spot.
        if (x1 - x0 < 8 && (colour >> 24) != 255) {
            for (int y = y0; y < y1; ++y, row += width_)
                for (int x = x0; x < x1; ++x)
                    row[x] = pixel::Over(colour, row[x]);
            continue;
        }
        for (int y = y0; y < y1; ++y, row += width_)
            FillSpan(row, Span{x0, x1}, colour, true);
    }
}

void SoftwareCanvas::FillTriangles(const Vertex* v, int vertexCount, const int* indices, int indexCount,
                                   const Texture* texture, bool blend) {
    if (texture && texture->Pixels().empty()) return;
    const int count = indices ? indexCount : vertexCount;
    for (int i = 0; i + 2 < count; i += 3) {
        const int a = indices ? indices[i] : i, b = indices ? indices[i + 1] : i + 1,
                  c = indices ? indices[i + 2] : i + 2;
        if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        Triangle(v[a], v[b], v[c], texture, blend);
    }
}

void SoftwareCanvas::Triangle(const Vertex& v0, const Vertex& v1, const Vertex& v2, const Texture* texture,
                              bool blend) {
    const Vec2 p0 = v0.position, p1 = v1.position, p2 = v2.position;
    const float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (!(std::fabs(area) > 1e-6f)) return;
    const int y0 = std::max(clipY0_, FirstCentre(std::min({p0.y, p1.y, p2.y})));
    const int y1 = std::min(clipY1_, FirstCentre(std::max({p0.y, p1.y, p2.y})));
    if (y1 <= y0) return;
    // Corners from the top down: the long edge runs from the top corner to the bottom one, beside the
    // upper short edge, then the lower one.
    Vec2 top = p0, middle = p1, bottom = p2;
    if (middle.y < top.y) std::swap(middle, top);
    if (bottom.y < middle.y) std::swap(bottom, middle);
    if (middle.y < top.y) std::swap(middle, top);
    const Edge longEdge{top, bottom}, upper{top, middle}, lower{middle, bottom};
    // The pixels of a row whose centres are inside: from the left edge (in) to the right one (out).
    auto span = [&](float yc) {
        const float a = longEdge.At(yc), b = (yc < middle.y ? upper : lower).At(yc);
        return Span{std::max(clipX0_, FirstCentre(std::min(a, b))),
                    std::min(clipX1_, FirstCentre(std::max(a, b)))};
    };
    // Most triangles are the thin fades along shapes' edges, a row or two high: their setup costs more
    // than their pixels, so it divides once.
    const float perArea = 1.0f / area;
    auto gradient = [&](float f0, float f1, float f2) {
        return Gradient{f0, ((f1 - f0) * (p2.y - p0.y) - (f2 - f0) * (p1.y - p0.y)) * perArea,
                        ((f2 - f0) * (p1.x - p0.x) - (f1 - f0) * (p2.x - p0.x)) * perArea};
    };
    // The value at the centre of pixel (x, y).
    auto at = [&](const Gradient& g, int x, int y) {
        return g.at + g.dx * (static_cast<float>(x) + 0.5f - p0.x) +
               g.dy * (static_cast<float>(y) + 0.5f - p0.y);
    };
    auto row = [&](int y) { return pixels_.data() + static_cast<size_t>(y) * width_; };

    // The insides of plain shapes: one colour, filled as spans.
    if (!texture && v0.color.r == v1.color.r && v0.color.g == v1.color.g && v0.color.b == v1.color.b &&
        v0.color.a == v1.color.a && v0.color.r == v2.color.r && v0.color.g == v2.color.g &&
        v0.color.b == v2.color.b && v0.color.a == v2.color.a) {
        const uint32_t colour = Premultiplied(v0.color);
        for (int y = y0; y < y1; ++y)
            FillSpan(row(y), span(static_cast<float>(y) + 0.5f), colour, blend);
        return;
    }

    // Premultiplied colour channels of 0..255 across the triangle.
    Gradient colour[4];
    const Rgba8 c[3] = {v0.color, v1.color, v2.color};
    for (int k = 0; k < 4; ++k) {
        float f[3];
        for (int j = 0; j < 3; ++j) {
            const float alpha = c[j].a;
            const float channel = k == 0 ? c[j].r : k == 1 ? c[j].g : k == 2 ? c[j].b : 255.0f;
            f[j] = channel * alpha * (1.0f / 255.0f);
        }
        colour[k] = gradient(f[0], f[1], f[2]);
    }
    if (!texture) {
        for (int y = y0; y < y1; ++y) {
            const Span s = span(static_cast<float>(y) + 0.5f);
            if (s.x1 <= s.x0) continue;
            RowShade shade;
            for (int k = 0; k < 4; ++k) {
                shade.start[k] = at(colour[k], s.x0, y);
                shade.step[k] = colour[k].dx;
            }
            if (!blend) shade.start[3] = 255, shade.step[3] = 0;
            const int n = s.x1 - s.x0;
            uint32_t* px = row(y) + s.x0;
            // The fades along shapes' edges are a pixel or two a row: shaded on the spot.
            if (n <= 4) {
                for (int i = 0; i < n; ++i) {
                    const uint32_t src = shade.At(static_cast<float>(i));
                    px[i] = blend ? pixel::Over(src, px[i]) : src;
                }
                continue;
            }
            // Each channel changes steadily along the row: the same pixel at both ends (a vertical
            // gradient on an upright shape) is the same all along.
            const uint32_t first = shade.At(0);
            if (first == shade.At(static_cast<float>(n - 1))) {
                FillSpan(row(y), s, first, blend);
                continue;
            }
            if (!blend) {
                ShadeSpan(px, n, shade);
                continue;
            }
            scratch_.resize(static_cast<size_t>(n));
            ShadeSpan(scratch_.data(), n, shade);
            BlendPictureSpan(px, scratch_.data(), n, 0xFFFFFFFFu);
        }
        return;
    }

    // Pictures on turned or cut shapes: sampled between their pixels, tinted by the corners' colours.
    const int tw = texture->width(), th = texture->height();
    const uint32_t* texels = texture->Pixels().data();
    const auto fw = static_cast<float>(tw), fh = static_cast<float>(th);
    const Gradient u = gradient(v0.uv.x * fw - 0.5f, v1.uv.x * fw - 0.5f, v2.uv.x * fw - 0.5f);
    const Gradient t = gradient(v0.uv.y * fh - 0.5f, v1.uv.y * fh - 0.5f, v2.uv.y * fh - 0.5f);
    for (int y = y0; y < y1; ++y) {
        const Span s = span(static_cast<float>(y) + 0.5f);
        for (int x = s.x0; x < s.x1; ++x) {
            const float a = Clamp(at(colour[3], x, y), 0, 255);
            const uint32_t tint = (ToByte(a) << 24) | (ToByte(Clamp(at(colour[0], x, y), 0, a)) << 16) |
                                  (ToByte(Clamp(at(colour[1], x, y), 0, a)) << 8) |
                                  ToByte(Clamp(at(colour[2], x, y), 0, a));
            const uint32_t texel = Sample(texels, tw, at(u, x, y), at(t, x, y), 0, 0, tw - 1, th - 1);
            uint32_t& dst = row(y)[x];
            dst = pixel::Over(pixel::Modulate(texel, tint), dst);
        }
    }
}

void SoftwareCanvas::DrawPicture(const Texture& texture, const Rect& src, const Rect& dst, uint32_t tint,
                                 bool flipX, bool flipY) {
    const uint32_t* texels = texture.Pixels().data();
    const int tw = texture.width(), th = texture.height();
    if (!texels || (tint >> 24) == 0) return;
    // The part shown in whole picture pixels, as the window's renderer takes it.
    const int sx0 = std::clamp(PixelEdge(src.x), 0, tw), sy0 = std::clamp(PixelEdge(src.y), 0, th);
    const int sx1 = std::clamp(sx0 + PixelEdge(src.width), sx0, tw);
    const int sy1 = std::clamp(sy0 + PixelEdge(src.height), sy0, th);
    const int dx0 = PixelEdge(dst.x), dx1 = PixelEdge(dst.x + dst.width);
    const int dy0 = PixelEdge(dst.y), dy1 = PixelEdge(dst.y + dst.height);
    if (sx1 <= sx0 || sy1 <= sy0 || dx1 <= dx0 || dy1 <= dy0) return;
    const int x0 = std::max(dx0, clipX0_), x1 = std::min(dx1, clipX1_);
    const int y0 = std::max(dy0, clipY0_), y1 = std::min(dy1, clipY1_);
    if (x1 <= x0 || y1 <= y0) return;
    const int sw = sx1 - sx0, sh = sy1 - sy0, dw = dx1 - dx0, dh = dy1 - dy0;

    if (sw == dw && sh == dh) {
        // Pixel for pixel: a copy, blended; a flipped one through a row of the picture turned round.
        std::vector<uint32_t>& turned = scratch_;
        for (int y = y0; y < y1; ++y) {
            const int sy = flipY ? sy1 - 1 - (y - dy0) : sy0 + (y - dy0);
            const uint32_t* in = texels + static_cast<size_t>(sy) * tw;
            const int n = x1 - x0;
            if (flipX) {
                turned.resize(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i)
                    turned[static_cast<size_t>(i)] = in[sx1 - 1 - (x0 - dx0) - i];
                in = turned.data();
            } else {
                in += sx0 + (x0 - dx0);
            }
            BlendPictureSpan(pixels_.data() + static_cast<size_t>(y) * width_ + x0, in, n, tint);
        }
        return;
    }

    // Scaled: each output pixel's centre mapped into the picture, between its pixels' centres.
    const float kx = static_cast<float>(sw) / static_cast<float>(dw);
    const float ky = static_cast<float>(sh) / static_cast<float>(dh);
    auto source = [](int i, int from, int to, bool flip, float k, int s0) {
        const float along = flip ? static_cast<float>(to - i) - 0.5f : static_cast<float>(i - from) + 0.5f;
        return static_cast<float>(s0) + along * k - 0.5f;
    };
    for (int y = y0; y < y1; ++y) {
        const float v = source(y, dy0, dy1, flipY, ky, sy0);
        uint32_t* out = pixels_.data() + static_cast<size_t>(y) * width_;
        for (int x = x0; x < x1; ++x) {
            const float u = source(x, dx0, dx1, flipX, kx, sx0);
            const uint32_t texel = Sample(texels, tw, u, v, sx0, sy0, sx1 - 1, sy1 - 1);
            out[x] = pixel::Over(pixel::Modulate(texel, tint), out[x]);
        }
    }
}

} // namespace engine
