#pragma once
// An axis-aligned box in its object's frame: size and offset in local units, scaled by the object.
#include "engine/physics/Collider2D.h"

namespace engine {

class BoxCollider2D : public Collider2D {
    TUMBRA_COMPONENT(BoxCollider2D)
public:
    BoxCollider2D() = default;
    explicit BoxCollider2D(Vec2 size, Vec2 offset = {}, bool trigger = false);

    Vec2 size() const { return size_; }
    void SetSize(Vec2 size);
    void SetSizeAndOffset(Vec2 size, Vec2 offset);

protected:
    b2Fixture* CreateShapeFixture(b2Body& body, const b2FixtureDef& def,
                                  const ShapeFrame& frame) const override;

private:
    Vec2 size_{1, 1};
};

} // namespace engine
