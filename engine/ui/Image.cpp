/*
 * Draws an image's shadow and then its body, whole or cut down to a fill fraction. DrawUI fits the
 * rectangle to the picture, builds the colours and picks the part to show, and DrawShape turns
 * that into painter calls. SetSprite must run first for a picture to appear, since it records the
 * name, size and missing flag that DrawUI reads. The point buffers are members reused by each
 * draw, so their contents mean nothing between calls.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/render/RenderSystem.h"
#include "engine/render/ShapeGeometry.h"

namespace engine {

void Image::SetSprite(const std::string& name) {
    sprite_ = name;
    const Texture* t = name.empty() ? nullptr : RenderSystem::Instance().Textures().Get(name);
    missing_ = !name.empty() && !t;
    pictureSize_ = t ? Vec2{static_cast<float>(t->width()), static_cast<float>(t->height())} : Vec2{};
}

// Plain fills go straight to the painter. What remains is a textured circle, filled as a polygon,
// or an outline, drawn as a band between two rings.
void Image::DrawShape(Painter& p, const Affine2& m, const Rect& r, const Fill& f, float ps, float radius,
                      float outline) {
    if (outline <= 0 && shape == ImageShape::Circle && !f.texture) return p.FillEllipse(r, ps, m, f);
    if (outline <= 0 && shape != ImageShape::Circle)
        return p.FillRoundedRect(r, shape == ImageShape::RoundedRectangle ? radius : 0.0f, ps, m, f);
    switch (shape) {
    case ImageShape::Rectangle:
        ShapeGeometry::Rectangle(outer_, r);
        break;
    case ImageShape::RoundedRectangle:
        ShapeGeometry::RoundedRectangle(outer_, r, radius, ps);
        break;
    case ImageShape::Circle:
        ShapeGeometry::Ellipse(outer_, r, ps);
        break;
    }
    if (outline <= 0) {
        p.FillPolygon(outer_, m, f);
        return;
    }
    if (shape == ImageShape::Circle) {
        inner_.clear();
        // The inner ring gets as many points as the outer one. For a 100 by 100 rectangle at the
        // origin and a width of 10, the first point is (90, 50).
        size_t n = outer_.size();
        float w = outline;
        for (size_t i = 0; i < n; ++i) {
            float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(n);
            inner_.push_back({r.x + w + (r.width - 2 * w) * 0.5f * (1 + std::cos(a)),
                              r.y + w + (r.height - 2 * w) * 0.5f * (1 + std::sin(a))});
        }
    } else {
        float innerRadius = shape == ImageShape::RoundedRectangle ? radius : 0.0f;
        ShapeGeometry::RoundedRectangleInset(inner_, r, innerRadius, outline, ps,
                                             static_cast<int>(outer_.size()));
    }
    p.FillBand(outer_, inner_, m, f);
}

void Image::DrawUI(Painter& p, const Affine2& m, const Rect& rect, float groupAlpha, float ps) {
    Rect r = rect;
    const Texture* tex = nullptr;
    if (!sprite_.empty() && !missing_) tex = RenderSystem::Instance().Textures().Get(sprite_);
    if (tex && preserveAspect && pictureSize_.x > 0 && pictureSize_.y > 0 && r.width > 0 && r.height > 0) {
        // A 200x100 picture in a 300x100 rectangle has ratio 2 against 3, so it is drawn 200 wide
        // and moved right by 50.
        float pa = pictureSize_.x / pictureSize_.y;
        if (r.width / r.height > pa) {
            float w = r.height * pa;
            r = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
        } else {
            float h = r.width / pa;
            r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
        }
    }
    Fill f;
    f.texture = tex;
    f.bounds = r;
    // The magenta box keeps the normal opacity, so it fades with its group.
    f.color = missing_ ? Color::Magenta().WithAlpha(DrawnColor(groupAlpha).a) : DrawnColor(groupAlpha);
    f.gradient = gradient;
    Color g2 = gradientColor;
    Color tint = stateTint();
    // The second gradient colour also takes the graphic's own opacity, so fading the graphic fades
    // both ends.
    f.color2 = {g2.r * tint.r, g2.g * tint.g, g2.b * tint.b, g2.a * tint.a * groupAlpha * color().a};
    if (f.color.a <= 0 && f.color2.a <= 0) return;

    if (shadow.color.a > 0 && !tex) {
        // A few widening layers of falling opacity read as a soft shadow.
        int layers = shadow.softness > 0 ? 3 : 1;
        // Widest layer first: a softness of 30 gives growths of 20, 10 and 0, each with a third of
        // the opacity.
        for (int i = layers - 1; i >= 0; --i) {
            float grow = shadow.softness * static_cast<float>(i) / static_cast<float>(layers);
            Rect sr{r.x + shadow.offset.x - grow, r.y + shadow.offset.y - grow, r.width + 2 * grow,
                    r.height + 2 * grow};
            Fill sf;
            sf.color =
                shadow.color.WithAlpha(shadow.color.a * groupAlpha * color().a / static_cast<float>(layers));
            sf.bounds = sr;
            DrawShape(p, m, sr, sf, ps, cornerRadius + grow, 0);
        }
    }

    if (type == ImageType::Filled) {
        float amount = Mathf::Clamp01(fillAmount);
        if (amount <= 0) return;
        // A radial fill ignores corner radius and outline width.
        if (fillMethod == FillMethod::Radial360) {
            ShapeGeometry::RadialSweep(outer_, r, amount, fillClockwise, shape == ImageShape::Circle);
            p.FillFan(outer_, m, f);
            return;
        }
        Rect part = r;
        if (fillMethod == FillMethod::Horizontal) {
            part.width = r.width * amount;
            if (fillOrigin == 1) part.x = r.x + r.width - part.width;
        } else {
            part.height = r.height * amount;
            if (fillOrigin == 1) part.y = r.y + r.height - part.height;
        }
        // The texture keeps its place: only the shown part of it is drawn.
        if (tex) {
            f.uv = {(part.x - r.x) / r.width, 0, part.width / r.width, 1};
            float v0 = (part.y - r.y) / r.height;
            // The part is measured from the bottom but v from the top, hence the flip. A vertical
            // fill of 0.25 from the bottom gives y 0.75 and height 0.25, the picture's lowest
            // quarter.
            f.uv.y = 1 - v0 - part.height / r.height;
            f.uv.height = part.height / r.height;
            f.bounds = part;
        }
        DrawShape(p, m, part, f, ps, cornerRadius, outlineWidth);
        return;
    }
    DrawShape(p, m, r, f, ps, cornerRadius, outlineWidth);
}

} // namespace engine
