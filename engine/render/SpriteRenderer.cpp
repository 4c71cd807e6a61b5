/*
 * Draws a named texture on a centred quad, or a plain magenta quad when the texture is not found.
 * SetSprite records the picture's size and whether it was missing, and DrawnSize and Draw rely on
 * those records.
 */
#include "engine/render/SpriteRenderer.h"

#include <vector>

#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShapeGeometry.h"

namespace engine {

void SpriteRenderer::SetSprite(const std::string& name) {
    sprite_ = name;
    const Texture* t = name.empty() ? nullptr : RenderSystem::Instance().Textures().Get(name);
    missing_ = !name.empty() && !t;
    pictureSize_ = t ? Vec2{static_cast<float>(t->width()), static_cast<float>(t->height())} : Vec2{};
}

Vec2 SpriteRenderer::DrawnSize() const {
    // Both sides must be positive, or the picture decides: 200 by 100 pixels at 100 per unit give
    // 2 by 1.
    if (size.x > 0 && size.y > 0) return size;
    if (pictureSize_.x > 0) return pictureSize_ / std::max(pixelsPerUnit, 1e-3f);
    return {1, 1};
}

void SpriteRenderer::Draw(Painter& p, const Affine2& worldToPixels, float) {
    if (sprite_.empty()) return;
    Vec2 s = DrawnSize();
    Rect r{-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
    std::vector<Vec2> quad;
    ShapeGeometry::Rectangle(quad, r);
    Fill f;
    f.bounds = r;
    f.texture = missing_ ? nullptr : RenderSystem::Instance().Textures().Get(sprite_);
    f.color = f.texture ? color() : Color::Magenta().WithAlpha(color().a);
    f.flipX = flipX;
    f.flipY = flipY;
    p.FillPolygon(quad, worldToPixels * LocalToWorld(), f);
}

} // namespace engine
