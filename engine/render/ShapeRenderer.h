#pragma once
// A filled (or outlined) shape in world units, centred on the object plus an offset: rectangle,
// rounded rectangle, circle/ellipse or polygon, in one colour or a two-colour gradient.
#include <vector>

#include "engine/render/Painter.h"
#include "engine/render/Renderer.h"

namespace engine {

enum class ShapeKind { Rectangle, RoundedRectangle, Circle, Polygon };

class ShapeRenderer : public Renderer {
    TUMBRA_COMPONENT(ShapeRenderer)
public:
    ShapeKind shape = ShapeKind::Rectangle;
    Vec2 size{1, 1};   // world units (width, height); a circle uses it as the ellipse's box
    Vec2 offset{0, 0}; // centre, in local units
    float cornerRadius = 0.2f;
    // Polygon corners in local units, around the offset.
    std::vector<Vec2> points;
    // Non-zero: only a band of this width inside the outline (frames, rings). Not for polygons.
    float outlineWidth = 0;
    GradientDirection gradient = GradientDirection::None;
    Color gradientColor = Color::White();

    void SetGradient(GradientDirection direction, Color from, Color to);
    // Local bounds of the shape.
    Rect Bounds() const;
    void Draw(Painter& painter, const Affine2& worldToPixels, float pixelsPerUnit) override;

private:
    std::vector<Vec2> outer_, inner_;
};

} // namespace engine
