#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include "engine/log/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BodyProxy.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
BodyProxy::Kind ToKind(RigidbodyType2D type) {
    switch (type) {
    case RigidbodyType2D::Dynamic:
        return BodyProxy::Kind::Dynamic;
    case RigidbodyType2D::Kinematic:
        return BodyProxy::Kind::Kinematic;
    case RigidbodyType2D::Static:
        break;
    }
    return BodyProxy::Kind::Static;
}
b2BodyType ToBox2D(RigidbodyType2D type) {
    switch (type) {
    case RigidbodyType2D::Dynamic:
        return b2_dynamicBody;
    case RigidbodyType2D::Kinematic:
        return b2_kinematicBody;
    case RigidbodyType2D::Static:
        break;
    }
    return b2_staticBody;
}
// Null both before the body is built and after the physics world has orphaned the proxy, so
// callers need one check for the two cases.
b2Body* BodyOf(const std::unique_ptr<BodyProxy>& proxy) {
    return proxy ? proxy->body() : nullptr;
}
} // namespace

Rigidbody2D::Rigidbody2D() = default;
Rigidbody2D::Rigidbody2D(RigidbodyType2D type) : bodyType_(type) {}

// Velocities come from the getters, because the stored fields go stale once the simulation moves
// the body. proxy_ is left empty, so two components never share a body.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& o)
    : Component(o), bodyType_(o.bodyType_), mass_(o.mass_), fixedRotation_(o.fixedRotation_),
      gravityScale_(o.gravityScale_), sleepMode_(o.sleepMode_), velocity_(o.velocity()),
      angularVelocity_(o.angularVelocity()) {}

Rigidbody2D::~Rigidbody2D() {
    // Set before the proxy goes, so colliders looking for a host during the teardown pass over
    // this component.
    releasing_ = true;
    proxy_.reset();
}

BodyProxy& Rigidbody2D::EnsureProxy() {
    if (proxy_) return *proxy_;
    proxy_ = std::make_unique<BodyProxy>(transform(), ToKind(bodyType_), this);
    b2Body* body = proxy_->body();
    // Goes before the angular velocity, because Box2D zeroes the spin when fixed rotation changes.
    body->SetFixedRotation(fixedRotation_);
    body->SetGravityScale(gravityScale_);
    body->SetSleepingAllowed(sleepMode_ != RigidbodySleepMode2D::NeverSleep);
    body->SetLinearVelocity({velocity_.x, velocity_.y});
    body->SetAngularVelocity(angularVelocity_ * Mathf::Deg2Rad);
    // Works through proxy_, so the proxy must already be stored.
    ApplyMass();
    return *proxy_;
}

void Rigidbody2D::Awake() {
    EnsureProxy();
}

void Rigidbody2D::OnEnable() {
    BodyProxy& proxy = EnsureProxy();
    if (!proxy.body()) return;
    // Placed before enabling, so the fixtures enter collision detection at the Transform's present
    // place and not where the body was last left.
    proxy.Teleport();
    proxy.body()->SetEnabled(true);
    proxy.body()->SetAwake(true);
    AdoptColliders();
}

void Rigidbody2D::OnDisable() {
    // A pooled object comes back at rest rather than with the motion it was put away with.
    velocity_ = {};
    angularVelocity_ = 0;
    b2Body* body = BodyOf(proxy_);
    if (!body) return;
    if (!gameObject().activeInHierarchy()) {
        // An object put away has no body: taken out again it gets a new one, made when it comes back
        // as a copy made then would be. Box2D's lists then hold what is on the course in the order it
        // came on, not what a pool once held. Its colliders' fixtures go with it.
        proxy_.reset();
        return;
    }
    // The component alone is switched off (or is going): its colliders keep their places on the
    // body, which takes no part until it is on again.
    body->SetLinearVelocity({0, 0});
    body->SetAngularVelocity(0);
    body->SetEnabled(false);
}

void Rigidbody2D::OnDestroy() {
    releasing_ = true;
    if (!proxy_) return;
    // Colliders that outlive this component move to the next body up, or a static body of their own.
    for (Collider2D* c : std::vector<Collider2D*>(proxy_->colliders()))
        c->Rehome();
    proxy_.reset();
}

void Rigidbody2D::AdoptColliders() {
    // Colliders that came alive before this body stand on other bodies until now.
    for (Collider2D* c : gameObject().GetComponentsInChildren<Collider2D>()) {
        if (c->FindHostRigidbody() != this) continue;
        if (!c->host() && c->isActiveAndEnabled())
            c->Attach(); // lost its fixture with the old body
        else if (c->host() && c->host() != proxy_.get())
            c->Rehome();
    }
}

// Scales the rotational inertia along with the mass, so the body turns as its shape suggests. If
// the fixtures give mass 4 and inertia 2 and mass_ is 1, the scale is 0.25 and the inertia becomes
// 0.5. With no fixture mass the scale is 0, which avoids a division by zero.
void Rigidbody2D::ApplyMass() {
    b2Body* body = BodyOf(proxy_);
    if (!body || body->GetType() != b2_dynamicBody) return;
    body->ResetMassData();
    b2MassData data;
    body->GetMassData(&data);
    float scale = data.mass > 0 ? mass_ / data.mass : 0.0f;
    data.I *= scale;
    data.mass = mass_;
    body->SetMassData(&data);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type == bodyType_) return;
    bodyType_ = type;
    if (b2Body* body = BodyOf(proxy_)) {
        body->SetType(ToBox2D(type));
        // Box2D recomputes the mass on a type change, and a body that has just become dynamic
        // needs mass_ applied.
        ApplyMass();
    }
}

// False always means Dynamic, so it also turns a Static body into a dynamic one.
void Rigidbody2D::SetIsKinematic(bool kinematic) {
    SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

Vec2 Rigidbody2D::velocity() const {
    if (b2Body* body = BodyOf(proxy_)) return {body->GetLinearVelocity().x, body->GetLinearVelocity().y};
    return velocity_;
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    velocity_ = v;
    if (b2Body* body = BodyOf(proxy_)) body->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
    if (b2Body* body = BodyOf(proxy_)) return body->GetAngularVelocity() * Mathf::Rad2Deg;
    return angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    angularVelocity_ = degreesPerSecond;
    if (b2Body* body = BodyOf(proxy_)) body->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    b2Body* body = BodyOf(proxy_);
    // Static and kinematic bodies drop the force without a warning. The true passed below wakes a
    // sleeping body, which would otherwise not move.
    if (!body || body->GetType() != b2_dynamicBody) return;
    if (mode == ForceMode2D::Impulse) {
        body->ApplyLinearImpulseToCenter({force.x, force.y}, true);
    } else {
        body->ApplyForceToCenter({force.x, force.y}, true);
    }
}

void Rigidbody2D::SetMass(float mass) {
    // Written as a negation so that NaN is refused as well.
    if (!(mass > 0.0f)) {
        Log::Warning("Rigidbody2D on '" + gameObject().name() + "': a mass of " + std::to_string(mass) +
                     " was refused; it stays " + std::to_string(mass_));
        return;
    }
    mass_ = mass;
    ApplyMass();
}

void Rigidbody2D::SetFixedRotation(bool fixed) {
    fixedRotation_ = fixed;
    if (b2Body* body = BodyOf(proxy_)) {
        body->SetFixedRotation(fixed);
        // Changing the flag makes Box2D recompute the mass from the fixtures.
        ApplyMass();
    }
}

void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale_ = scale;
    if (b2Body* body = BodyOf(proxy_)) body->SetGravityScale(scale);
}

void Rigidbody2D::SetSleepMode(RigidbodySleepMode2D mode) {
    sleepMode_ = mode;
    // Forbidding sleep also wakes a body that is asleep.
    if (b2Body* body = BodyOf(proxy_)) body->SetSleepingAllowed(mode != RigidbodySleepMode2D::NeverSleep);
}

bool Rigidbody2D::IsAwake() const {
    b2Body* body = BodyOf(proxy_);
    return body && body->IsAwake();
}

void Rigidbody2D::WakeUp() {
    if (b2Body* body = BodyOf(proxy_)) body->SetAwake(true);
}

// After a Transform move this still gives the old place until the next SyncTransforms or step.
Vec2 Rigidbody2D::position() const {
    if (b2Body* body = BodyOf(proxy_)) return {body->GetPosition().x, body->GetPosition().y};
    Vec3 p = transform().position();
    return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
    if (b2Body* body = BodyOf(proxy_)) return body->GetAngle() * Mathf::Rad2Deg;
    return transform().rotationZ();
}

} // namespace engine
