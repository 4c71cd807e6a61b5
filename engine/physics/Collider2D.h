#pragma once
// Base of the 2D colliders. A collider joins the nearest Rigidbody2D on its object or above it; with
// none it stands on a static body of its own. Its fixture exists while the collider is active and
// enabled, and its filter follows its object's layer.
#include <memory>

#include "engine/math/Vector.h"
#include "engine/physics/detail/BodyProxy.h"
#include "engine/scene/Component.h"

class b2Body;
class b2Fixture;
struct b2FixtureDef;

namespace engine {

class BodyProxy;
class Rigidbody2D;

class Collider2D : public Component {
public:
    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    Vec2 offset() const { return offset_; }
    void SetOffset(Vec2 offset);
    float friction() const { return friction_; }
    void SetFriction(float friction);

    // The body this collider moves with (null when it stands on its own static body).
    Rigidbody2D* attachedRigidbody() const;
    // Whether the world point lies inside the collider (false while it is inactive).
    bool OverlapPoint(Vec2 point) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    Collider2D();
    // Copies settings only; the copy builds its own fixture when it comes alive.
    Collider2D(const Collider2D& o);

    // Where the shape sits on its body: centre and angle (radians) in the body's frame, and the scale
    // of the collider's object.
    struct ShapeFrame {
        Vec2 center;
        float angle = 0;
        Vec2 scale{1, 1};
        // Equal up to the rounding of a pose computed through the hierarchy.
        bool Near(const ShapeFrame& o) const;
    };
    // Builds the derived shape at the frame and adds it to the body with the given definition.
    virtual b2Fixture* CreateShapeFixture(b2Body& body, const b2FixtureDef& def,
                                          const ShapeFrame& frame) const = 0;
    // Derived setters call this after a change of shape.
    void RebuildFixture();

private:
    // The physics module's bookkeeping.
    friend class PhysicsWorld;
    friend class BodyProxy;
    friend class Rigidbody2D;
    // The body and layer the collider should have now: picks up layer changes, moves to another body
    // after a reparent and rebuilds the shape when its pose relative to the body changed.
    void SyncToTransform();
    // Moves the fixture to the body it belongs to now.
    void Rehome();
    // The host's body is gone (its owner went away); the fixture went with it.
    void OnHostGone();
    // The host wrote its simulated pose back; the collider's place on the body did not change.
    void MarkSynced();
    // Reads the filter again from the object's layer and the collision matrix.
    void ApplyFilter();
    BodyProxy* host() const { return host_; }
    b2Fixture* fixture() const { return fixture_; }
    // The nearest live Rigidbody2D on this object or above it.
    Rigidbody2D* FindHostRigidbody() const;

    int worldIndex = -1; // slot in the world's list, kept by the world

    void Attach();
    void Detach(bool keepRegistered = false);
    // A rebuild of the world: the fixture goes with the old world, then is made again on the host's
    // new body.
    void ForgetFixture() { fixture_ = nullptr; }
    void RecreateFixture();
    b2Fixture* MakeFixture();
    // Gives the fixture the shape of the new frame in place, so the pairs it is in carry on.
    void Reshape(const ShapeFrame& frame);
    ShapeFrame ComputeFrame() const;

    Vec2 offset_;
    bool isTrigger_ = false;
    float friction_ = 0.4f;

    BodyProxy* host_ = nullptr;
    std::unique_ptr<BodyProxy> ownBody_;
    b2Fixture* fixture_ = nullptr;
    ShapeFrame frame_;
    int filterLayer_ = -1;
    unsigned long long syncedVersion_ = 0;
};

} // namespace engine
