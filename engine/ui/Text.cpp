/*
 * Draws a string as one textured rectangle. The canvas scale sets the pixel size and wrap width,
 * the text cache supplies a texture for them, and that texture's size, taken back to canvas units,
 * is placed in the rectangle by the anchor. The shadow is painted first and the text over it, both
 * from the same texture.
 */
#include "engine/ui/Text.h"

#include <cmath>
#include <vector>

#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShapeGeometry.h"

namespace engine {

namespace {
// Relies on the enumerators running row by row, three to a row: LowerCenter is 7, so 7 % 3 gives
// column 1 and 7 / 3 gives row 2.
int Column(TextAnchor a) {
    return static_cast<int>(a) % 3;
} // 0 left, 1 centre, 2 right
int Row(TextAnchor a) {
    return static_cast<int>(a) / 3;
} // 0 upper, 1 middle, 2 lower
} // namespace

Vec2 Text::PreferredSize(float width) const {
    int px = std::max(1, static_cast<int>(std::lround(fontSize)));
    int wrapPx = wrap && width > 0 ? static_cast<int>(width) : 0;
    return RenderSystem::Instance().Texts().Measure(text_, px, bold, wrapPx);
}

void Text::DrawUI(Painter& p, const Affine2& m, const Rect& r, float groupAlpha, float ps) {
    if (text_.empty()) return;
    Color c = DrawnColor(groupAlpha);
    if (c.a <= 0) return;
    auto& cache = RenderSystem::Instance().Texts();
    int px = std::max(1, static_cast<int>(std::lround(fontSize * ps)));
    int wrapPx = wrap ? std::max(1, static_cast<int>(r.width * ps)) : 0;
    int lineAlign = Column(alignment) - 1;
    const Texture* tex = cache.Get(text_, px, bold, wrapPx, lineAlign);
    std::vector<Vec2> quad;
    if (!tex) {
        if (!cache.FontAvailable(bold)) {
            // No font: a see-through magenta box shows where the text belongs.
            Fill f;
            f.color = Color::Magenta().WithAlpha(0.5f * groupAlpha);
            ShapeGeometry::Rectangle(quad, r);
            p.FillPolygon(quad, m, f);
        }
        return;
    }
    float w = static_cast<float>(tex->width()) / ps, h = static_cast<float>(tex->height()) / ps;
    int col = Column(alignment), row = Row(alignment);
    float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
    // y grows upwards here, so the upper row is the one that adds the spare height.
    float y = row == 0 ? r.y + r.height - h : row == 1 ? r.y + (r.height - h) * 0.5f : r.y;
    // Whole output pixels keep the glyphs sharp when the text is not scaled or turned.
    if (m.b == 0 && m.c == 0) {
        Vec2 o = m.Apply({x, y + h});
        Vec2 snapped{std::round(o.x), std::round(o.y)};
        // The shift is in pixels; dividing by the scale takes it back to local units. A corner at
        // 10.3 with scale 2 moves by -0.15 and lands on 10.
        x += (snapped.x - o.x) / m.a;
        y += (snapped.y - o.y) / m.d;
    }
    Rect box{x, y, w, h};
    ShapeGeometry::Rectangle(quad, box);
    if (shadow.color.a > 0) {
        Fill sf;
        sf.texture = tex;
        sf.bounds = {box.x + shadow.offset.x, box.y + shadow.offset.y, w, h};
        // The text's own alpha counts too, so the shadow fades together with it.
        sf.color = shadow.color.WithAlpha(shadow.color.a * groupAlpha * color().a);
        std::vector<Vec2> sq;
        ShapeGeometry::Rectangle(sq, sf.bounds);
        p.FillPolygon(sq, m, sf);
    }
    Fill f;
    f.texture = tex;
    f.bounds = box;
    f.color = c;
    p.FillPolygon(quad, m, f);
}

} // namespace engine
