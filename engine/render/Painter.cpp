#include "engine/render/Painter.h"

#include <cmath>

#include "engine/render/ShapeGeometry.h"

namespace engine {

namespace {
// Batches are cut before they grow past this, keeping the renderer's own buffers small.
constexpr size_t kMaxBatchVertices = 16384;
} // namespace

bool Painter::Translucent(const Fill& f) {
    if (f.texture) return true;
    return f.color.a < 0.999f || (f.gradient != GradientDirection::None && f.color2.a < 0.999f);
}

void Painter::Begin(const Texture* texture, bool translucent) {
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
        v.uv = {f.uv.x + u * f.uv.width, f.uv.y + t * f.uv.height};
    }
    return v;
}

namespace {
bool AxisAligned(const Affine2& m) {
    return std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f;
}
bool OneColour(const Fill& f) {
    return f.gradient == GradientDirection::None || f.color == f.color2;
}
Rect PixelRect(const Rect& local, const Affine2& m) {
    Vec2 a = m.Apply({local.x, local.y}), b = m.Apply({local.x + local.width, local.y + local.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}
} // namespace

bool Painter::TryRect(const Rect& local, const Affine2& m, const Fill& f) {
    if (!AxisAligned(m) || !OneColour(f)) return false;
    Rect px = PixelRect(local, m);
    if (!f.texture) {
        Flush();
        backend_.FillRects(&px, 1, f.color);
        return true;
    }
    if (!(local == f.bounds)) return false;
    Flush();
    float tw = static_cast<float>(f.texture->width()), th = static_cast<float>(f.texture->height());
    Rect src{f.uv.x * tw, f.uv.y * th, f.uv.width * tw, f.uv.height * th};
    // Local y points up and pixel y down: an ordinary map (d < 0) shows the picture upright.
    bool flipH = f.flipX != (m.a < 0);
    bool flipV = f.flipY != (m.d > 0);
    backend_.DrawTexture(*f.texture, src, px, f.color, flipH, flipV);
    return true;
}

bool Painter::TryRows(const Rect& local, float radius, bool ellipse, const Affine2& m, const Fill& f) {
    if (f.texture || !AxisAligned(m) || !OneColour(f)) return false;
    Rect px = PixelRect(local, m);
    if (px.width <= 0 || px.height <= 0) return true;
    float r =
        std::min(radius * std::min(std::fabs(m.a), std::fabs(m.d)), 0.5f * std::min(px.width, px.height));
    rows_.clear();
    float top = px.y, bottom = px.y + px.height;
    float cy = px.y + px.height * 0.5f;
    float rx = px.width * 0.5f, ry = px.height * 0.5f;
    for (float row = std::floor(top); row < bottom; row += 1.0f) {
        float y0 = std::max(row, top), y1 = std::min(row + 1.0f, bottom);
        float yc = (y0 + y1) * 0.5f;
        float inset = 0;
        if (ellipse) {
            float t = (yc - cy) / ry;
            inset = rx - rx * std::sqrt(std::max(0.0f, 1 - t * t));
        } else if (r > 0) {
            float d = yc < top + r ? top + r - yc : yc > bottom - r ? yc - (bottom - r) : 0.0f;
            if (d > 0) inset = r - std::sqrt(std::max(0.0f, r * r - d * d));
        }
        Rect span{px.x + inset, y0, px.width - 2 * inset, y1 - y0};
        if (span.width <= 0) continue;
        // Rows of the same width join into one rectangle (the straight middle of a rounded box).
        if (!rows_.empty() && rows_.back().x == span.x && rows_.back().width == span.width &&
            std::fabs(rows_.back().y + rows_.back().height - span.y) < 1e-4f)
            rows_.back().height += span.height;
        else
            rows_.push_back(span);
    }
    Flush();
    backend_.FillRects(rows_.data(), static_cast<int>(rows_.size()), f.color);
    return true;
}

void Painter::FillEllipse(const Rect& r, float ppu, const Affine2& m, const Fill& f) {
    if (TryRows(r, 0, true, m, f)) return;
    std::vector<Vec2> pts;
    ShapeGeometry::Ellipse(pts, r, ppu);
    FillPolygon(pts, m, f);
}

void Painter::FillPolygon(const std::vector<Vec2>& local, const Affine2& m, const Fill& fill) {
    size_t n = local.size();
    if (n < 3) return;
    if (n == 4 && local[0].y == local[1].y && local[2].y == local[3].y && local[0].x == local[3].x &&
        local[1].x == local[2].x && local[0].x < local[1].x && local[0].y < local[3].y &&
        TryRect({local[0].x, local[0].y, local[1].x - local[0].x, local[3].y - local[0].y}, m, fill))
        return;
    // Triangles and quads are convex enough to fan from a corner; larger polygons fan from the centre.
    if (n == 4 || n == 3) {
        FillFan(local, m, fill);
        return;
    }
    Begin(fill.texture, Translucent(fill));
    int base = static_cast<int>(vertices_.size());
    Vec2 centre{};
    for (Vec2 p : local)
        centre += p;
    centre = centre / static_cast<float>(n);
    vertices_.push_back(MakeVertex(centre, m, fill));
    for (Vec2 p : local)
        vertices_.push_back(MakeVertex(p, m, fill));
    for (size_t i = 0; i < n; ++i) {
        indices_.push_back(base);
        indices_.push_back(base + 1 + static_cast<int>(i));
        indices_.push_back(base + 1 + static_cast<int>((i + 1) % n));
    }
}

void Painter::FillFan(const std::vector<Vec2>& local, const Affine2& m, const Fill& fill) {
    size_t n = local.size();
    if (n < 3) return;
    Begin(fill.texture, Translucent(fill));
    int base = static_cast<int>(vertices_.size());
    for (Vec2 p : local)
        vertices_.push_back(MakeVertex(p, m, fill));
    for (size_t i = 1; i + 1 < n; ++i) {
        indices_.push_back(base);
        indices_.push_back(base + static_cast<int>(i));
        indices_.push_back(base + static_cast<int>(i) + 1);
    }
}

void Painter::FillBand(const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, const Affine2& m,
                       const Fill& fill) {
    size_t n = outer.size();
    if (n < 3 || inner.size() != n) return;
    Begin(fill.texture, Translucent(fill));
    int base = static_cast<int>(vertices_.size());
    for (size_t i = 0; i < n; ++i) {
        vertices_.push_back(MakeVertex(outer[i], m, fill));
        vertices_.push_back(MakeVertex(inner[i], m, fill));
    }
    for (size_t i = 0; i < n; ++i) {
        int o0 = base + 2 * static_cast<int>(i), i0 = o0 + 1;
        int o1 = base + 2 * static_cast<int>((i + 1) % n), i1 = o1 + 1;
        indices_.insert(indices_.end(), {o0, o1, i1, o0, i1, i0});
    }
}

void Painter::Quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, const Affine2& m, const Fill& f) {
    int base = static_cast<int>(vertices_.size());
    vertices_.push_back(MakeVertex(a, m, f));
    vertices_.push_back(MakeVertex(b, m, f));
    vertices_.push_back(MakeVertex(c, m, f));
    vertices_.push_back(MakeVertex(d, m, f));
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void Painter::FillRoundedRect(const Rect& r, float radius, float ppu, const Affine2& m, const Fill& f) {
    float rad = std::min(radius, 0.5f * std::min(std::fabs(r.width), std::fabs(r.height)));
    if (rad <= 0 && TryRect(r, m, f)) return;
    if (rad > 0 && TryRows(r, rad, false, m, f)) return;
    Begin(f.texture, Translucent(f));
    float x0 = r.x, x1 = r.x + rad, x2 = r.x + r.width - rad, x3 = r.x + r.width;
    float y0 = r.y, y1 = r.y + rad, y2 = r.y + r.height - rad, y3 = r.y + r.height;
    if (rad <= 0) {
        Quad({x0, y0}, {x3, y0}, {x3, y3}, {x0, y3}, m, f);
        return;
    }
    Quad({x1, y0}, {x2, y0}, {x2, y3}, {x1, y3}, m, f);
    Quad({x0, y1}, {x1, y1}, {x1, y2}, {x0, y2}, m, f);
    Quad({x2, y1}, {x3, y1}, {x3, y2}, {x2, y2}, m, f);
    int seg = ShapeGeometry::QuarterSegments(rad * ppu);
    const Vec2 centres[4] = {{x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    const float start[4] = {-90, 0, 90, 180};
    for (int k = 0; k < 4; ++k) {
        int base = static_cast<int>(vertices_.size());
        vertices_.push_back(MakeVertex(centres[k], m, f));
        for (int i = 0; i <= seg; ++i) {
            float a = (start[k] + 90.0f * static_cast<float>(i) / static_cast<float>(seg)) * Mathf::Deg2Rad;
            vertices_.push_back(
                MakeVertex({centres[k].x + std::cos(a) * rad, centres[k].y + std::sin(a) * rad}, m, f));
        }
        for (int i = 0; i < seg; ++i)
            indices_.insert(indices_.end(), {base, base + 1 + i, base + 2 + i});
    }
}

void Painter::FillPixelRect(const Rect& r, Color colour) {
    Flush();
    backend_.FillRects(&r, 1, colour);
}

} // namespace engine
