#pragma once
// A body of the 2D world. Its colliders are the colliders on its object and below it (down to the next
// Rigidbody2D). Moving the Transform teleports the body before the next physics step; after the step
// a moving body hands its pose back to the Transform. The world has no gravity (bodies that fall
// carry their own pull), so gravityScale is only kept for content that sets it.
#include <memory>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

class BodyProxy;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };
enum class RigidbodySleepMode2D { NeverSleep, StartAwake };

class Rigidbody2D : public Component {
    TUMBRA_COMPONENT(Rigidbody2D)
public:
    Rigidbody2D();
    explicit Rigidbody2D(RigidbodyType2D type);
    // Copies settings only; the copy builds its own body when it comes alive.
    Rigidbody2D(const Rigidbody2D& o);
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }
    void SetIsKinematic(bool kinematic);

    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    // Degrees per second.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    // Impulse: the velocity changes by impulse / mass at once. Force: applied over the next step.
    // Only dynamic bodies respond.
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);

    // The body's mass whatever the size of its colliders; values at or below zero are refused.
    float mass() const { return mass_; }
    void SetMass(float mass);
    bool fixedRotation() const { return fixedRotation_; }
    void SetFixedRotation(bool fixed);
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    RigidbodySleepMode2D sleepMode() const { return sleepMode_; }
    void SetSleepMode(RigidbodySleepMode2D mode);
    bool IsAwake() const;
    void WakeUp();

    // The body's pose (the Transform's until the body exists).
    Vec2 position() const;
    // Degrees.
    float rotation() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // The physics module's bookkeeping.
    friend class Collider2D;
    friend class BodyProxy;
    friend class PhysicsWorld;
    // The body, built at first need (a collider may ask before this component's own OnEnable).
    BodyProxy& EnsureProxy();
    BodyProxy* proxy() const { return proxy_.get(); }
    // Box2D recomputes mass from the fixtures whenever they change; the set mass wins again.
    void ApplyMass();
    // True once the body is being taken down; colliders look past it.
    bool IsReleasing() const { return releasing_; }
    void AdoptColliders();

    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    float mass_ = 1.0f;
    bool fixedRotation_ = false;
    float gravityScale_ = 1.0f;
    RigidbodySleepMode2D sleepMode_ = RigidbodySleepMode2D::StartAwake;
    Vec2 velocity_;
    float angularVelocity_ = 0; // degrees per second
    std::unique_ptr<BodyProxy> proxy_;
    bool releasing_ = false;
};

} // namespace engine
