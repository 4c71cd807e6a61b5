#include "engine/render/Painter.h"

#include <algorithm>
#include <cmath>

#include "engine/render/ShapeGeometry.h"

namespace engine {

namespace {
// Batches are cut before they grow past this, keeping the renderer's own buffers small.
constexpr size_t kMaxBatchVertices = 16384;
// Edge pixels are filled in this many steps of coverage, each step one batch of rectangles.
constexpr int kCoverageLevels = 64;
// Sub-rows a pixel row is sampled at for the coverage of its edge pixels.
constexpr int kSubRows = 8;
// Runs of edge pixels up to this long are summed sub-row by sub-row; longer ones step from end to end.
constexpr int kSummedEdge = 3;
// How far the fade reaches to either side of an outline, in pixels.
constexpr float kHalfFade = 0.5f;
// A sharp corner's fade reaches at most this far out (in fade widths), rather than a spike.
constexpr float kMaxMiter = 2.5f;
// Pixel coordinates far outside any output are held here, where they are still whole numbers.
constexpr float kFar = 1.0e6f;
} // namespace

// Decides whether a fill needs blending. A texture counts because its own pixels may be
// see-through, and the second colour matters only when a gradient uses it.
bool Painter::Translucent(const Fill& f) {
    if (f.texture) return true;
    return f.color.a < 0.999f || (f.gradient != GradientDirection::None && f.color2.a < 0.999f);
}

void Painter::Begin(const Texture* texture, bool translucent) {
    // The size is tested only between shapes, so a shape's indices and vertices stay in one batch;
    // the batch may pass the limit by the last shape added.
    if (texture != texture_ || translucent != translucent_ || vertices_.size() > kMaxBatchVertices) {
        Flush();
        texture_ = texture;
        translucent_ = translucent;
    }
}

void Painter::Flush() {
    if (!vertices_.empty())
        backend_.DrawGeometry(vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                              static_cast<int>(indices_.size()), texture_, translucent_);
    vertices_.clear();
    indices_.clear();
}

void Painter::SetClip(const Rect* pixels) {
    // Queued triangles belong to the old clip and must be drawn before it changes.
    Flush();
    backend_.SetClip(pixels);
}

Vertex Painter::MakeVertex(Vec2 p, const Affine2& m, const Fill& f) const {
    Vertex v;
    v.position = m.Apply(p);
    float u = f.bounds.width != 0 ? (p.x - f.bounds.x) / f.bounds.width : 0.0f;
    float t = f.bounds.height != 0 ? (p.y - f.bounds.y) / f.bounds.height : 0.0f;
    Color c = f.color;
    if (f.gradient == GradientDirection::Vertical) c = Color::Lerp(f.color2, f.color, Mathf::Clamp01(t));
    if (f.gradient == GradientDirection::Horizontal) c = Color::Lerp(f.color, f.color2, Mathf::Clamp01(u));
    v.color = Rgba8::From(c);
    if (f.texture) {
        if (f.flipX) u = 1 - u;
        if (!f.flipY) t = 1 - t; // pictures are stored top row first; local y points up
        // A corner on the bounds' edge can land a rounding step outside the picture (1 - 1.0000001),
        // and SDL refuses the whole batch for a coordinate past 0..1.
        v.uv = {Mathf::Clamp01(f.uv.x + u * f.uv.width), Mathf::Clamp01(f.uv.y + t * f.uv.height)};
    }
    return v;
}

namespace {
// Only the cross terms are tested, so mirrored maps and half turns pass too; a quarter turn does
// not.
bool AxisAligned(const Affine2& m) {
    return std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f;
}
bool OneColour(const Fill& f) {
    return f.gradient == GradientDirection::None || f.color == f.color2;
}
Rect PixelRect(const Rect& local, const Affine2& m) {
    // A mirrored map swaps which corner is the smaller one, hence the minimum and the absolute
    // sizes below.
    Vec2 a = m.Apply({local.x, local.y}), b = m.Apply({local.x + local.width, local.y + local.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}
float Length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
} // namespace

// Builds one slot's edge and fade vertices in three passes: map the points to pixels, find a
// normal for each edge, then shift each point along the mean of its two neighbouring normals. The
// returned reference stays valid until the slot is refilled.
Painter::EdgeRing& Painter::MakeRing(int slot, const Vec2* local, size_t n, const Affine2& m, const Fill& f,
                                     bool fadeOutside) {
    pixels_.resize(n);
    float area = 0;
    for (size_t i = 0; i < n; ++i)
        pixels_[i] = m.Apply(local[i]);
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = pixels_[i], b = pixels_[(i + 1) % n];
        // Sums to twice the signed area; only the sign is used, to tell which way the outline
        // runs.
        area += a.x * b.y - b.x * a.y;
    }
    // (e.y, -e.x) of an edge e points out of a polygon of positive area, whichever way y points.
    float out = (area >= 0) == fadeOutside ? 1.0f : -1.0f;
    // Each edge's unit normal towards the fade; repeated points (square corners of a rounded
    // outline with no radius) take the normal of the next real edge.
    normals_.assign(n, Vec2{});
    for (size_t i = 0; i < n; ++i) {
        for (size_t k = 1; k < n; ++k) {
            Vec2 e = pixels_[(i + k) % n] - pixels_[i];
            float len = Length(e);
            if (len > 1e-4f) {
                normals_[i] = Vec2{e.y, -e.x} * (out / len);
                break;
            }
        }
    }
    EdgeRing& ring = rings_[slot];
    ring.edge.clear();
    ring.fade.clear();
    for (size_t i = 0; i < n; ++i) {
        // The edge before i is the last real edge that ends at i.
        Vec2 before = normals_[(i + n - 1) % n];
        // Steps back over exact copies of this point, whose normals belong to the edge after it.
        for (size_t k = 1; k < n && pixels_[(i + n - k) % n] == pixels_[i]; ++k)
            before = normals_[(i + n - k - 1) % n];
        Vec2 after = normals_[i], sum = before + after;
        float sumLen = Length(sum);
        Vec2 miter = sumLen > 1e-4f ? sum / sumLen : after;
        // At a square corner the two normals average to the diagonal and cosHalf is 0.707, so the
        // offset is 0.5 / 0.707 = 0.707 pixels, which moves both edges by exactly half a pixel.
        // The lower limit of 0.4 caps the offset at 1.25 pixels on sharp corners. Opposite normals
        // cancel out, and then the following edge's normal is used.
        float cosHalf = miter.x * after.x + miter.y * after.y;
        Vec2 offset = miter * (kHalfFade / std::max(cosHalf, 1.0f / kMaxMiter));
        // Colour comes from the unshifted local point, so moving the vertex by half a pixel does
        // not alter the gradient.
        Vertex edge = MakeVertex(local[i], m, f);
        Vertex fade = edge;
        edge.position = pixels_[i] - offset;
        fade.position = pixels_[i] + offset;
        // Only the opacity drops; keeping the colour stops the border from darkening as it fades.
        fade.color.a = 0;
        ring.edge.push_back(edge);
        ring.fade.push_back(fade);
    }
    return ring;
}

int Painter::BeginInside(const Fill& f, const EdgeRing& ring) {
    Begin(nullptr, Translucent(f));
    // Read after Begin, which may have emptied the queue. Callers add this to an outline index to
    // get a vertex index.
    int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), ring.edge.begin(), ring.edge.end());
    return base;
}

void Painter::DrawFades(int count) {
    // Blending the whole inside of a large opaque shape would cost the software renderer far more
    // than a second batch for its one-pixel fade.
    Begin(nullptr, true);
    // A translucent inside already queued without a texture shares this batch; an opaque one has
    // just been flushed by Begin.
    for (int slot = 0; slot < count; ++slot) {
        const EdgeRing& ring = rings_[slot];
        int n = static_cast<int>(ring.edge.size());
        int base = static_cast<int>(vertices_.size());
        for (int i = 0; i < n; ++i) {
            // Edge and fade vertices alternate, so point i has its edge at base + 2 * i and its
            // fade right after it.
            vertices_.push_back(ring.edge[i]);
            vertices_.push_back(ring.fade[i]);
        }
        for (int i = 0; i < n; ++i) {
            // The last point joins back to the first: with four points, i = 3 pairs base + 6 with
            // base.
            int e0 = base + 2 * i, e1 = base + 2 * ((i + 1) % n);
            indices_.insert(indices_.end(), {e0, e1, e1 + 1, e0, e1 + 1, e0 + 1});
        }
    }
}

// Returns false before drawing anything, so the caller can still fall back to triangles.
bool Painter::TryRect(const Rect& local, const Affine2& m, const Fill& f) {
    if (!AxisAligned(m) || !OneColour(f)) return false;
    Rect px = PixelRect(local, m);
    if (!f.texture) {
        // Earlier triangles must reach the backend first or they would cover this rectangle.
        Flush();
        backend_.FillRects(&px, 1, f.color);
        return true;
    }
    // The copy below stretches the whole uv part over the rectangle, which is right only when the
    // rectangle is the full bounds.
    if (!(local == f.bounds)) return false;
    Flush();
    float tw = static_cast<float>(f.texture->width()), th = static_cast<float>(f.texture->height());
    // Turns uv fractions into texture pixels: u = 0.5 on a texture 64 wide starts at 32.
    Rect src{f.uv.x * tw, f.uv.y * th, f.uv.width * tw, f.uv.height * th};
    // Local y points up and pixel y down: an ordinary map (d < 0) shows the picture upright.
    bool flipH = f.flipX != (m.a < 0);
    // A flip asked for by the fill and one made by the map cancel each other, so the two are
    // compared rather than added.
    bool flipV = f.flipY != (m.d > 0);
    backend_.DrawTexture(*f.texture, src, px, f.color, flipH, flipV);
    return true;
}

int Painter::CoverageLevel(float coverage) {
    return static_cast<int>(coverage * kCoverageLevels + 0.5f);
}

void Painter::AddCoverage(float x0, float y, float x1, float coverage, float rows) {
    int level = CoverageLevel(coverage);
    if (level <= 0 || x1 <= x0) return;
    if (level >= kCoverageLevels) {
        rows_.push_back({x0, y, x1 - x0, rows});
        return;
    }
    // Whole pixels already; ones far off the output are held where they stay whole and off it.
    auto whole = [](float v) { return static_cast<int>(std::min(kFar, std::max(-kFar, v))); };
    const int left = whole(x0), top = whole(y);
    partial_.push_back({left, top, whole(x1) - left, whole(y + rows) - top, level});
}

bool Painter::TryRows(const Rect& local, float radius, bool ellipse, const Affine2& m, const Fill& f) {
    if (f.texture || !AxisAligned(m) || !OneColour(f)) return false;
    Rect px = PixelRect(local, m);
    if (px.width <= 0 || px.height <= 0) return true;
    float r =
        std::min(radius * std::min(std::fabs(m.a), std::fabs(m.d)), 0.5f * std::min(px.width, px.height));
    rows_.clear();
    partial_.clear();
    const float top = px.y, bottom = px.y + px.height;
    const float cy = px.y + px.height * 0.5f;
    const float rx = px.width * 0.5f, ry = px.height * 0.5f;
    // How far the shape's sides are in from its bounds at the heights y: the sub-rows of a row are
    // worked out together, without a branch, so they go four or eight at a time.
    auto insets = [&](const float* y, float* inset) {
        if (ellipse) {
            for (int s = 0; s < kSubRows; ++s) {
                const float t = (y[s] - cy) / ry;
                inset[s] = rx - rx * std::sqrt(std::max(0.0f, 1 - t * t));
            }
        } else {
            // Only one of a corner's two distances is positive: the radius is at most half the height.
            for (int s = 0; s < kSubRows; ++s) {
                const float d = std::max(0.0f, std::max(top + r - y[s], y[s] - (bottom - r)));
                inset[s] = r - std::sqrt(std::max(0.0f, r * r - d * d));
            }
        }
    };
    float lefts[kSubRows], rights[kSubRows], weights[kSubRows], middles[kSubRows], inset[kSubRows];
    for (float row = std::floor(top), rows = 1; row < bottom; row += rows) {
        // Between a rounded box's corners every row is the same: they are worked out once, together.
        rows = ellipse ? 1.0f : std::max(1.0f, std::floor(bottom - r) - row);
        if (row < top + r) rows = 1;
        // Each sub-row counts by the part of it inside the shape's top and bottom.
        for (int s = 0; s < kSubRows; ++s) {
            const float y0 = std::max(row + static_cast<float>(s) / kSubRows, top);
            const float y1 = std::min(row + static_cast<float>(s + 1) / kSubRows, bottom);
            weights[s] = (y1 - y0) * kSubRows;
            middles[s] = (y0 + y1) * 0.5f;
        }
        insets(middles, inset);
        int used = 0;
        float full = 0, minLeft = 1e30f, maxLeft = -1e30f, minRight = 1e30f, maxRight = -1e30f;
        for (int s = 0; s < kSubRows; ++s) {
            const float l = px.x + inset[s], rr = px.x + px.width - inset[s];
            if (!(weights[s] > 0) || !(rr > l)) continue;
            lefts[used] = l;
            rights[used] = rr;
            weights[used] = weights[s];
            full += weights[used];
            minLeft = std::min(minLeft, l), maxLeft = std::max(maxLeft, l);
            minRight = std::min(minRight, rr), maxRight = std::max(maxRight, rr);
            ++used;
        }
        if (used == 0) continue;
        full /= kSubRows;
        // Pixels every sub-row covers all of share one coverage; the rest are worked out one by one.
        float innerLeft = std::ceil(maxLeft), innerRight = std::floor(minRight);
        if (innerRight > innerLeft) {
            if (full >= 1 - 1e-4f && !rows_.empty() && rows_.back().x == innerLeft &&
                rows_.back().width == innerRight - innerLeft &&
                std::fabs(rows_.back().y + rows_.back().height - row) < 1e-4f)
                rows_.back().height += rows; // the straight middle of a rounded box is one rectangle
            else
                AddCoverage(innerLeft, row, innerRight, full, rows);
        } else {
            innerLeft = innerRight = std::ceil(maxRight);
        }
        // A sub-row [l, r) covers w * (min(1, max(0, r - x)) - min(1, max(0, l - x))) of pixel x. Along
        // a shape's side the edge is a pixel or two a row, summed sub-row by sub-row; across its top
        // and bottom it runs on for many pixels, where each sub-row end is a step down over the one
        // pixel it falls in and the coverages are the running sum of the steps.
        auto edgePixels = [&](float from, float to) {
            const int n = static_cast<int>(to - from);
            if (n <= 0) return;
            if (cover_.size() < static_cast<size_t>(n)) cover_.resize(static_cast<size_t>(n));
            float* cover = cover_.data();
            if (n <= kSummedEdge) {
                for (int i = 0; i < n; ++i) {
                    const float x = from + static_cast<float>(i);
                    float covered = 0;
                    for (int s = 0; s < used; ++s)
                        covered +=
                            weights[s] * std::max(0.0f, std::min(rights[s], x + 1) - std::max(lefts[s], x));
                    cover[i] = covered;
                }
            } else {
                std::fill_n(cover, n, 0.0f);
                float before = 0; // the steps of ends left of the run
                auto step = [&](float end, float w) {
                    const float along = end - from;
                    if (along >= static_cast<float>(n)) return;
                    if (along < 0) {
                        before -= w;
                        return;
                    }
                    const int at = static_cast<int>(along);
                    const float part = along - static_cast<float>(at);
                    cover[at] += w * (part - 1);
                    if (at + 1 < n) cover[at + 1] -= w * part;
                };
                for (int s = 0; s < used; ++s) {
                    step(rights[s], weights[s]);
                    step(lefts[s], -weights[s]);
                }
                for (int i = 0; i < n; ++i)
                    cover[i] = before += cover[i];
            }
            float runStart = from, runCoverage = 0;
            int runLevel = 0;
            for (int i = 0; i < n; ++i) {
                const float x = from + static_cast<float>(i);
                const float coverage = cover[i] / kSubRows;
                if (const int level = CoverageLevel(coverage); level != runLevel || i == 0) {
                    AddCoverage(runStart, row, x, runCoverage, rows);
                    runStart = x, runCoverage = coverage, runLevel = level;
                }
            }
            AddCoverage(runStart, row, to, runCoverage, rows);
        };
        edgePixels(std::floor(minLeft), innerLeft);
        edgePixels(std::max(innerRight, innerLeft), std::ceil(maxRight));
    }
    Flush();
    backend_.FillRects(rows_.data(), static_cast<int>(rows_.size()), f.color);
    if (!partial_.empty())
        backend_.FillCoverage(partial_.data(), static_cast<int>(partial_.size()), kCoverageLevels, f.color);
    return true;
}

void Painter::FillEllipse(const Rect& r, float ppu, const Affine2& m, const Fill& f) {
    // The radius is ignored for an ellipse, so 0 is passed.
    if (TryRows(r, 0, true, m, f)) return;
    std::vector<Vec2> pts;
    ShapeGeometry::Ellipse(pts, r, ppu);
    FillPolygon(pts, m, f);
}

void Painter::FillPolygon(const std::vector<Vec2>& local, const Affine2& m, const Fill& fill) {
    size_t n = local.size();
    if (n < 3) return;
    // Recognises an upright rectangle listed from the bottom left through bottom right, top right
    // and top left. The exact comparisons let other quads, and rectangles in another order, go on
    // to the fan.
    if (n == 4 && local[0].y == local[1].y && local[2].y == local[3].y && local[0].x == local[3].x &&
        local[1].x == local[2].x && local[0].x < local[1].x && local[0].y < local[3].y &&
        TryRect({local[0].x, local[0].y, local[1].x - local[0].x, local[3].y - local[0].y}, m, fill))
        return;
    // Triangles and quads are convex enough to fan from a corner; larger polygons fan from the centre.
    if (n == 4 || n == 3) {
        FillFan(local, m, fill);
        return;
    }
    Vec2 centre{};
    for (Vec2 p : local)
        centre += p;
    // This is the average of the points, not of the area, so closely spaced points pull it towards
    // them; it must still see every edge directly.
    centre = centre / static_cast<float>(n);
    int base = 0;
    if (fill.texture) {
        Begin(fill.texture, true);
        base = static_cast<int>(vertices_.size());
        for (Vec2 p : local)
            vertices_.push_back(MakeVertex(p, m, fill));
    } else {
        base = BeginInside(fill, MakeRing(0, local.data(), n, m, fill, true));
    }
    // Added after the outline, which keeps base + i pointing at outline point i.
    int middle = static_cast<int>(vertices_.size());
    vertices_.push_back(MakeVertex(centre, m, fill));
    for (size_t i = 0; i < n; ++i)
        indices_.insert(indices_.end(),
                        {middle, base + static_cast<int>(i), base + static_cast<int>((i + 1) % n)});
    if (!fill.texture) DrawFades(1);
}

void Painter::FillFan(const std::vector<Vec2>& local, const Affine2& m, const Fill& fill) {
    size_t n = local.size();
    if (n < 3) return;
    if (fill.texture) {
        Begin(fill.texture, true);
        int base = static_cast<int>(vertices_.size());
        for (Vec2 p : local)
            vertices_.push_back(MakeVertex(p, m, fill));
        // An open fan of n points has n - 2 triangles, and all of them share point 0.
        for (size_t i = 1; i + 1 < n; ++i)
            indices_.insert(indices_.end(),
                            {base, base + static_cast<int>(i), base + static_cast<int>(i) + 1});
        return;
    }
    // A sweep all the way round closes on itself: its edge is the rim alone, faded all round.
    bool closed = n > 3 && Length(m.Apply(local[1]) - m.Apply(local[n - 1])) < 1e-3f;
    if (closed) {
        // Point 0 is the centre and the last point repeats point 1, so both are left out of the
        // rim: ten points give a rim of eight.
        const int rim = static_cast<int>(n) - 2;
        int ring = BeginInside(fill, MakeRing(0, local.data() + 1, rim, m, fill, true));
        int centre = static_cast<int>(vertices_.size());
        vertices_.push_back(MakeVertex(local[0], m, fill));
        for (int i = 0; i < rim; ++i)
            indices_.insert(indices_.end(), {centre, ring + i, ring + (i + 1) % rim});
    } else {
        // In an open sweep the centre is part of the outline, so the two straight sides fade as
        // well as the arc.
        int ring = BeginInside(fill, MakeRing(0, local.data(), n, m, fill, true));
        for (int i = 1; i + 1 < static_cast<int>(n); ++i)
            indices_.insert(indices_.end(), {ring, ring + i, ring + i + 1});
    }
    DrawFades(1);
}

void Painter::FillBand(const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, const Affine2& m,
                       const Fill& fill) {
    size_t n = outer.size();
    // Points are paired by index, so outlines of different lengths draw nothing.
    if (n < 3 || inner.size() != n) return;
    int o = 0, in = 0;
    if (!fill.texture) {
        MakeRing(0, outer.data(), n, m, fill, true);
        // The hole's fade points into the hole, away from the filled band.
        MakeRing(1, inner.data(), n, m, fill, false);
        o = BeginInside(fill, rings_[0]);
        in = static_cast<int>(vertices_.size());
        // Follows the outer ring without another Begin, so both rings stay in one batch and the
        // indices below can join them.
        vertices_.insert(vertices_.end(), rings_[1].edge.begin(), rings_[1].edge.end());
    } else {
        Begin(fill.texture, true);
        o = static_cast<int>(vertices_.size());
        for (Vec2 p : outer)
            vertices_.push_back(MakeVertex(p, m, fill));
        in = static_cast<int>(vertices_.size());
        for (Vec2 p : inner)
            vertices_.push_back(MakeVertex(p, m, fill));
    }
    for (size_t i = 0; i < n; ++i) {
        int o0 = o + static_cast<int>(i), o1 = o + static_cast<int>((i + 1) % n);
        int i0 = in + static_cast<int>(i), i1 = in + static_cast<int>((i + 1) % n);
        // Two triangles fill the stretch between one outer edge and the inner edge of the same
        // index.
        indices_.insert(indices_.end(), {o0, o1, i1, o0, i1, i0});
    }
    if (!fill.texture) DrawFades(2);
}

// Corners must be given in order around the quad. The caller calls Begin first, since this only
// appends to the current batch.
void Painter::Quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, const Affine2& m, const Fill& f) {
    int base = static_cast<int>(vertices_.size());
    vertices_.push_back(MakeVertex(a, m, f));
    vertices_.push_back(MakeVertex(b, m, f));
    vertices_.push_back(MakeVertex(c, m, f));
    vertices_.push_back(MakeVertex(d, m, f));
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void Painter::FillRoundedRect(const Rect& r, float radius, float ppu, const Affine2& m, const Fill& f) {
    // Half the shorter side is the limit: a 40 by 20 box with radius 15 gets 10, which makes its
    // short ends half circles.
    float rad = std::min(radius, 0.5f * std::min(std::fabs(r.width), std::fabs(r.height)));
    if (rad <= 0 && TryRect(r, m, f)) return;
    if (rad > 0 && TryRows(r, rad, false, m, f)) return;
    if (rad <= 0) {
        // Reached when the direct copy was refused, for example for a turned picture; plain fills
        // go on to a fan so they get a soft edge.
        if (f.texture) {
            Begin(f.texture, true);
            Quad({r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}, m,
                 f);
            return;
        }
        ShapeGeometry::Rectangle(outline_, r);
        FillFan(outline_, m, f);
        return;
    }
    ShapeGeometry::RoundedRectangle(outline_, r, rad, ppu);
    if (f.texture) {
        FillPolygon(outline_, m, f);
        return;
    }
    // The outline's corners run counter-clockwise from the bottom right, seg + 1 points each, around
    // the corner centres; an inner rectangle, four side bands and four corner fans fill it without
    // a vertex in the middle of any edge.
    const float x1 = r.x + rad, x2 = r.x + r.width - rad, y1 = r.y + rad, y2 = r.y + r.height - rad;
    // Recovers the points per corner from the outline's length: 36 points give 9 per corner and 8
    // segments.
    const int per = static_cast<int>(outline_.size()) / 4, seg = per - 1;
    int ring = BeginInside(f, MakeRing(0, outline_.data(), outline_.size(), m, f, true));
    auto at = [&](int corner, int i) { return ring + corner * per + i; };
    int c = static_cast<int>(vertices_.size());
    // The centres follow the same corner order as the outline, because fan k below joins centre c
    // + k to corner k.
    for (Vec2 centre : {Vec2{x2, y1}, Vec2{x2, y2}, Vec2{x1, y2}, Vec2{x1, y1}})
        vertices_.push_back(MakeVertex(centre, m, f));
    auto quad = [&](int a, int b, int cc, int d) { indices_.insert(indices_.end(), {a, b, cc, a, cc, d}); };
    quad(c + 3, c + 0, c + 1, c + 2);         // inner rectangle
    quad(at(3, seg), at(0, 0), c + 0, c + 3); // bottom
    quad(c + 0, at(0, seg), at(1, 0), c + 1); // right
    quad(c + 2, c + 1, at(1, seg), at(2, 0)); // top
    quad(at(3, 0), c + 3, c + 2, at(2, seg)); // left
    // Each corner's fan stops at its own last point; the gap to the next corner is already filled
    // by a side band.
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < seg; ++i)
            indices_.insert(indices_.end(), {c + k, at(k, i), at(k, i + 1)});
    DrawFades(1);
}

void Painter::FillPixelRect(const Rect& r, Color colour) {
    // Bypasses the queue, so whatever was queued earlier has to be drawn first.
    Flush();
    backend_.FillRects(&r, 1, colour);
}

} // namespace engine
