/*
 * Builds a Box2D circle from the radius and the scaled pose on the body, with rebuilds left to the
 * base class.
 */
#include "engine/physics/CircleCollider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace engine {

CircleCollider2D::CircleCollider2D(float radius, Vec2 offset, bool trigger) : radius_(radius) {
    SetOffset(offset);
    SetIsTrigger(trigger);
}

void CircleCollider2D::SetRadius(float radius) {
    radius_ = radius;
    RebuildFixture();
}

b2Fixture* CircleCollider2D::CreateShapeFixture(b2Body& body, const b2FixtureDef& def,
                                                const ShapeFrame& frame) const {
    // Radius 0.5 under scale (2, -3) becomes 0.5 * 3 = 1.5.
    float scale = std::max(std::fabs(frame.scale.x), std::fabs(frame.scale.y));
    b2CircleShape circle;
    circle.m_p.Set(frame.center.x, frame.center.y);
    circle.m_radius = std::max(0.5f * b2_linearSlop, std::fabs(radius_) * scale);
    b2FixtureDef withShape = def;
    // CreateFixture clones the shape, so a local circle is enough.
    withShape.shape = &circle;
    return body.CreateFixture(&withShape);
}

} // namespace engine
