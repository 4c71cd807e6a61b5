#pragma once
// A circle in its object's frame; the radius scales with the larger of the object's two scales.
#include "engine/physics/Collider2D.h"

namespace engine {

class CircleCollider2D : public Collider2D {
    TUMBRA_COMPONENT(CircleCollider2D)
public:
    CircleCollider2D() = default;
    explicit CircleCollider2D(float radius, Vec2 offset = {}, bool trigger = false);

    float radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    b2Fixture* CreateShapeFixture(b2Body& body, const b2FixtureDef& def,
                                  const ShapeFrame& frame) const override;

private:
    float radius_ = 0.5f;
};

} // namespace engine
