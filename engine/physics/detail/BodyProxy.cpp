/*
 * Keeps one Box2D body and one Transform in step, in both directions. Teleport pushes the
 * Transform's pose onto the body, WriteBack brings a simulated pose back, and syncedVersion_
 * records the Transform version on which the two last agreed. When the Box2D world is rebuilt,
 * TakeState, Recreate and Revive run in that order. Revive reapplies the mass, which scales the
 * rotational inertia of the fixtures present, so those need to be back on the body first.
 */
#include "engine/physics/detail/BodyProxy.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {
b2BodyType ToBox2D(BodyProxy::Kind kind) {
    switch (kind) {
    case BodyProxy::Kind::Dynamic:
        return b2_dynamicBody;
    case BodyProxy::Kind::Kinematic:
        return b2_kinematicBody;
    case BodyProxy::Kind::Static:
        break;
    }
    return b2_staticBody;
}
} // namespace

BodyProxy::BodyProxy(Transform& transform, Kind kind, Rigidbody2D* rigidbody)
    : world_(&PhysicsWorld::Instance()), transform_(&transform), rigidbody_(rigidbody) {
    PhysicsWorld& world = *world_;
    b2BodyDef def;
    def.type = ToBox2D(kind);
    Vec3 p = transform.position();
    def.position.Set(p.x, p.y);
    def.angle = transform.rotationZ() * Mathf::Deg2Rad;
    def.enabled = false;
    // Lets code that holds only the b2Body find this proxy. The address stays right because a
    // proxy cannot be copied or moved.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = world.world().CreateBody(&def);
    // The pose just read counts as synced, so TeleportIfMoved does nothing until the Transform
    // changes again.
    syncedVersion_ = transform.Version();
    world.Register(*this);
}

// The loop walks a copy, so it stays valid even if a collider takes itself out of colliders_
// meanwhile. Colliders are told before DestroyBody, because Box2D frees a body's fixtures together
// with the body.
BodyProxy::~BodyProxy() {
    // Colliders still on the body lose their fixtures with it.
    for (Collider2D* c : std::vector<Collider2D*>(colliders_))
        c->OnHostGone();
    colliders_.clear();
    world_->Unregister(*this);
    if (body_) world_->world().DestroyBody(body_);
}

// A collider held twice would get OnHostGone and MarkSynced twice, so a repeated add is ignored.
void BodyProxy::AddCollider(Collider2D* c) {
    if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}

void BodyProxy::RemoveCollider(Collider2D* c) {
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
}

void BodyProxy::TeleportIfMoved() {
    if (transform_->Version() != syncedVersion_) Teleport();
}

void BodyProxy::Teleport() {
    syncedVersion_ = transform_->Version();
    if (!body_) return;
    Vec3 p = transform_->position();
    body_->SetTransform({p.x, p.y}, transform_->rotationZ() * Mathf::Deg2Rad);
    // A body put somewhere new takes part in the next step even if it had gone to sleep.
    if (body_->GetType() == b2_dynamicBody && body_->IsEnabled()) body_->SetAwake(true);
}

void BodyProxy::WriteBack() {
    if (!body_ || body_->GetType() == b2_staticBody || !body_->IsEnabled() || !body_->IsAwake()) return;
    const b2Vec2& bp = body_->GetPosition();
    Vec3 p = transform_->position();
    // A 2D body has no depth, so z stays the Transform's own.
    if (p.x != bp.x || p.y != bp.y) transform_->SetPosition({bp.x, bp.y, p.z});
    if (!body_->IsFixedRotation()) {
        float degrees = body_->GetAngle() * Mathf::Rad2Deg;
        Vec3 e = transform_->eulerAngles();
        // The tolerance absorbs rounding between radians and degrees, so a body that has not
        // turned does not rewrite its angles.
        if (std::fabs(e.z - degrees) > 1e-4f) transform_->SetEulerAngles({e.x, e.y, degrees});
    }
    // Read after the writes above, so that they do not look like a move from outside and make the
    // next TeleportIfMoved set the body again.
    syncedVersion_ = transform_->Version();
    for (Collider2D* c : colliders_)
        c->MarkSynced();
}

// Without a body this returns the default State, from which Recreate would make a disabled static
// body at the origin.
BodyProxy::State BodyProxy::TakeState() {
    State s;
    if (!body_) return s;
    s.type = static_cast<int>(body_->GetType());
    s.x = body_->GetPosition().x;
    s.y = body_->GetPosition().y;
    s.angle = body_->GetAngle();
    s.vx = body_->GetLinearVelocity().x;
    s.vy = body_->GetLinearVelocity().y;
    s.spin = body_->GetAngularVelocity();
    s.enabled = body_->IsEnabled();
    s.fixedRotation = body_->IsFixedRotation();
    s.bullet = body_->IsBullet();
    s.sleepingAllowed = body_->IsSleepingAllowed();
    s.gravityScale = body_->GetGravityScale();
    s.linearDamping = body_->GetLinearDamping();
    s.angularDamping = body_->GetAngularDamping();
    body_ = nullptr; // it goes with the old world
    return s;
}

void BodyProxy::Recreate(const State& s) {
    b2BodyDef def;
    def.type = static_cast<b2BodyType>(s.type);
    def.position.Set(s.x, s.y);
    def.angle = s.angle;
    def.enabled = false;
    def.fixedRotation = s.fixedRotation;
    def.bullet = s.bullet;
    def.allowSleep = s.sleepingAllowed;
    def.gravityScale = s.gravityScale;
    def.linearDamping = s.linearDamping;
    def.angularDamping = s.angularDamping;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = world_->world().CreateBody(&def);
}

void BodyProxy::Revive(const State& s) {
    if (!body_) return;
    // Mass comes before the velocities: Box2D adjusts the linear velocity of a spinning body when
    // its centre of mass shifts, which would alter a value restored earlier.
    if (rigidbody_) rigidbody_->ApplyMass();
    body_->SetEnabled(s.enabled);
    body_->SetLinearVelocity({s.vx, s.vy});
    body_->SetAngularVelocity(s.spin);
    // Awake, whether or not it slept: how long a body has rested is history too.
    if (s.enabled && body_->GetType() != b2_staticBody) body_->SetAwake(true);
}

// The body is dropped, not destroyed, since it goes with its world. With body_ null, Teleport and
// WriteBack leave the Transform alone and the destructor skips DestroyBody.
void BodyProxy::Orphan() {
    for (Collider2D* c : std::vector<Collider2D*>(colliders_))
        c->OnHostGone();
    colliders_.clear();
    body_ = nullptr;
    worldIndex = -1;
}

} // namespace engine
