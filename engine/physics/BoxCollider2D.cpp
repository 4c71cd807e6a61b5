/*
 * Builds a Box2D polygon from the size and the scaled pose on the body, while the setters store
 * values and let the base class swap the live fixture.
 */
#include "engine/physics/BoxCollider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Box2D needs some area to give a box mass; a collapsed box stays this thin instead.
constexpr float kMinHalfExtent = 0.5f * b2_linearSlop;
} // namespace

BoxCollider2D::BoxCollider2D(Vec2 size, Vec2 offset, bool trigger) : size_(size) {
    SetOffset(offset);
    SetIsTrigger(trigger);
}

void BoxCollider2D::SetSize(Vec2 size) {
    size_ = size;
    RebuildFixture();
}

void BoxCollider2D::SetSizeAndOffset(Vec2 size, Vec2 offset) {
    size_ = size;
    // Size is already stored, so the one rebuild inside SetOffset sees both new values.
    SetOffset(offset);
}

b2Fixture* BoxCollider2D::CreateShapeFixture(b2Body& body, const b2FixtureDef& def,
                                             const ShapeFrame& frame) const {
    // A mirrored scale still gives a positive extent: size 3 at scale -2 yields |-6| * 0.5 = 3.
    float hx = std::max(kMinHalfExtent, std::fabs(size_.x * frame.scale.x) * 0.5f);
    float hy = std::max(kMinHalfExtent, std::fabs(size_.y * frame.scale.y) * 0.5f);
    b2PolygonShape box;
    box.SetAsBox(hx, hy, {frame.center.x, frame.center.y}, frame.angle);
    b2FixtureDef withShape = def;
    withShape.shape = &box;
    return body.CreateFixture(&withShape);
}

} // namespace engine
