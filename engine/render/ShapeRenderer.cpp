/*
 * Draws the shape from local units, handing the painter a matrix that takes them to pixels.
 * Without an outline width, rectangles and ellipses go to the painter's own fill calls; with one,
 * an outer and an inner outline are built and the band between them is filled. Both outlines need
 * the same number of points in the same order, because the band pairs them. Polygons are filled
 * whole, whatever the outline width.
 */
#include "engine/render/ShapeRenderer.h"

#include <cmath>

#include "engine/render/ShapeGeometry.h"

namespace engine {

void ShapeRenderer::SetGradient(GradientDirection direction, Color from, Color to) {
    gradient = direction;
    SetColor(from);
    gradientColor = to;
}

Rect ShapeRenderer::Bounds() const {
    // A polygon without points falls back to the size box, since there is no first point to start
    // from.
    if (shape == ShapeKind::Polygon && !points.empty()) {
        Vec2 lo = points[0], hi = points[0];
        for (Vec2 p : points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        return {offset.x + lo.x, offset.y + lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    return {offset.x - size.x * 0.5f, offset.y - size.y * 0.5f, size.x, size.y};
}

void ShapeRenderer::Draw(Painter& p, const Affine2& worldToPixels, float ppu) {
    Affine2 m = worldToPixels * LocalToWorld();
    // The object's largest scale counts too, so an enlarged object gets finer curves.
    float scale = ppu * LocalToWorld().MaxScale();
    Rect b = Bounds();
    Fill f;
    f.color = color();
    // Multiplying the alphas lets a fade of the main colour fade the far end as well: 0.5 and 0.5
    // give 0.25.
    f.color2 = gradientColor.WithAlpha(gradientColor.a * color().a);
    f.gradient = gradient;
    f.bounds = b;
    switch (shape) {
    case ShapeKind::Rectangle:
        if (outlineWidth <= 0) return p.FillRoundedRect(b, 0, scale, m, f);
        ShapeGeometry::Rectangle(outer_, b);
        break;
    case ShapeKind::RoundedRectangle:
        if (outlineWidth <= 0) return p.FillRoundedRect(b, cornerRadius, scale, m, f);
        ShapeGeometry::RoundedRectangle(outer_, b, cornerRadius, scale);
        break;
    case ShapeKind::Circle:
        if (outlineWidth <= 0) return p.FillEllipse(b, scale, m, f);
        ShapeGeometry::Ellipse(outer_, b, scale);
        break;
    case ShapeKind::Polygon:
        outer_.clear();
        for (Vec2 q : points)
            outer_.push_back(q + offset);
        p.FillPolygon(outer_, m, f);
        return;
    }
    if (outlineWidth <= 0) {
        p.FillPolygon(outer_, m, f);
        return;
    }
    if (shape == ShapeKind::Circle) {
        // The box loses the outline on both sides: a width of 2 with an outline of 0.25 leaves
        // 1.5.
        Rect in{b.x + outlineWidth, b.y + outlineWidth, std::max(b.width - 2 * outlineWidth, 0.0f),
                std::max(b.height - 2 * outlineWidth, 0.0f)};
        // Same cut count as the outer ring so the band pairs its points.
        inner_.clear();
        size_t n = outer_.size();
        for (size_t i = 0; i < n; ++i) {
            float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(n);
            inner_.push_back(
                {in.x + in.width * 0.5f * (1 + std::cos(a)), in.y + in.height * 0.5f * (1 + std::sin(a))});
        }
    } else {
        float radius = shape == ShapeKind::RoundedRectangle ? cornerRadius : 0.0f;
        ShapeGeometry::RoundedRectangleInset(inner_, b, radius, outlineWidth, scale,
                                             static_cast<int>(outer_.size()));
    }
    p.FillBand(outer_, inner_, m, f);
}

} // namespace engine
