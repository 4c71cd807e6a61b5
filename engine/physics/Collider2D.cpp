/*
 * Keeps one Box2D fixture in step with a collider, its object's pose and its layer. Attach picks
 * the host body, computes the shape's frame on it and has the derived class build the fixture;
 * Detach undoes this. SyncToTransform then does the least that a change needs: a new filter, a new
 * shape in place, or a full Rehome to another body. host_ and fixture_ point to things owned by
 * the host's side, so they are cleared whenever the collider leaves it.
 */
#include "engine/physics/Collider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/detail/BodyProxy.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
Vec2 Rotate(Vec2 v, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
} // namespace

Collider2D::Collider2D() = default;

Collider2D::Collider2D(const Collider2D& o)
    : Component(o), offset_(o.offset_), isTrigger_(o.isTrigger_), friction_(o.friction_) {}

Collider2D::~Collider2D() {
    Detach();
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    // A fresh fixture ends the old contacts and begins new ones of the right kind.
    RebuildFixture();
}

void Collider2D::SetOffset(Vec2 offset) {
    offset_ = offset;
    RebuildFixture();
}

void Collider2D::SetFriction(float friction) {
    friction_ = friction;
    if (fixture_) fixture_->SetFriction(friction);
}

Rigidbody2D* Collider2D::FindHostRigidbody() const {
    // The search starts at the collider's own object, so a body there wins over one on a parent.
    // Bodies being released or destroyed are skipped, so a collider that attaches again does not
    // return to a dying one.
    for (const Transform* t = &transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components()) {
            auto* rb = dynamic_cast<Rigidbody2D*>(c.get());
            if (rb && rb->IsAlive() && !rb->IsReleasing() && !rb->gameObject().IsDestroyPending()) return rb;
        }
    return nullptr;
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // While attached the host decides, and a static body of its own gives null; a detached
    // collider looks up the hierarchy instead.
    if (host_) return host_->rigidbody();
    return FindHostRigidbody();
}

bool Collider2D::OverlapPoint(Vec2 point) const {
    return fixture_ && fixture_->TestPoint({point.x, point.y});
}

void Collider2D::OnEnable() {
    Attach();
}
void Collider2D::OnDisable() {
    Detach();
}
void Collider2D::OnDestroy() {
    Detach();
}

bool Collider2D::ShapeFrame::Near(const ShapeFrame& o) const {
    // The tolerance is absolute for small values and relative above 1: 0.0001 at 0.5, but 0.01 at
    // 100.
    auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(a)); };
    return near(center.x, o.center.x) && near(center.y, o.center.y) && near(angle, o.angle) &&
           near(scale.x, o.scale.x) && near(scale.y, o.scale.y);
}

Collider2D::ShapeFrame Collider2D::ComputeFrame() const {
    const Transform& body = host_ ? host_->transform() : transform();
    const Transform& own = transform();
    ShapeFrame f;
    Vec3 s = own.lossyScale();
    f.scale = {s.x, s.y};
    // The angle stays 0 here, since the body already carries the object's rotation.
    if (&body == &own) {
        // The common case, kept exact so that moving the object never looks like a change of shape.
        f.center = {offset_.x * s.x, offset_.y * s.y};
        return f;
    }
    float bodyAngle = body.rotationZ() * Mathf::Deg2Rad;
    Vec3 bp = body.position();
    Vec2 world = own.TransformPoint(offset_);
    // Turns the world offset back into the body's axes. With the body at (2, 0) turned by 90
    // degrees and the point at (2, 3), the difference (0, 3) becomes (3, 0).
    f.center = Rotate(world - Vec2{bp.x, bp.y}, -bodyAngle);
    f.angle = own.rotationZ() * Mathf::Deg2Rad - bodyAngle;
    return f;
}

void Collider2D::Attach() {
    // An existing fixture means the collider is attached, so a repeated call changes nothing.
    if (fixture_) return;
    PhysicsWorld::Instance().Register(*this);
    Rigidbody2D* rb = FindHostRigidbody();
    if (rb) {
        host_ = &rb->EnsureProxy();
    } else {
        ownBody_ = std::make_unique<BodyProxy>(transform(), BodyProxy::Kind::Static, nullptr);
        host_ = ownBody_.get();
    }
    // Without a body there is nothing to hold a fixture. With host_ cleared, a later Detach only
    // takes the collider off the world's list.
    if (!host_->body()) {
        host_ = nullptr;
        ownBody_.reset();
        return;
    }
    frame_ = ComputeFrame();
    fixture_ = MakeFixture();
    host_->AddCollider(this);
    filterLayer_ = -1;
    ApplyFilter();
    syncedVersion_ = transform().Version();
    // The collider's own body is enabled only now, when its fixture already has the right filter.
    if (ownBody_) ownBody_->body()->SetEnabled(true);
    // The new fixture adds to the body's mass, so this must follow its creation.
    if (rb) rb->ApplyMass();
}

b2Fixture* Collider2D::MakeFixture() {
    b2FixtureDef def;
    def.density = 1.0f;
    def.friction = friction_;
    def.restitution = 0.0f;
    def.isSensor = isTrigger_;
    // Leads from the fixture back to its collider; the scratch fixture in Reshape goes without it.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    return CreateShapeFixture(*host_->body(), def, frame_);
}

void Collider2D::RecreateFixture() {
    if (!host_ || !host_->body()) return;
    // Reuses the stored frame_ and the host's collider list, which both outlast the old fixture.
    fixture_ = MakeFixture();
    filterLayer_ = -1;
    ApplyFilter();
}

void Collider2D::Detach(bool keepRegistered) {
    if (!keepRegistered && worldIndex >= 0) PhysicsWorld::Instance().Unregister(*this);
    if (!host_) return;
    BodyProxy* host = host_;
    host_ = nullptr;
    host->RemoveCollider(this);
    if (fixture_ && host->body()) host->body()->DestroyFixture(fixture_);
    // Comes after the fixture is destroyed, so the mass no longer counts it.
    if (Rigidbody2D* rb = host->rigidbody()) rb->ApplyMass();
    fixture_ = nullptr;
    // For a collider without a Rigidbody2D, host points to this very object, so it must outlive
    // the steps above.
    ownBody_.reset();
}

void Collider2D::Rehome() {
    if (!host_) return;
    // The collider keeps its place in the world's list, which may be mid-walk.
    Detach(true);
    Attach();
}

void Collider2D::RebuildFixture() {
    Rehome();
}

void Collider2D::OnHostGone() {
    host_ = nullptr;
    // Only the pointer is dropped: the fixture died with its body, and destroying it here would
    // touch freed memory.
    fixture_ = nullptr;
    if (worldIndex >= 0) PhysicsWorld::Instance().Unregister(*this);
}

void Collider2D::MarkSynced() {
    syncedVersion_ = transform().Version();
}

void Collider2D::ApplyFilter() {
    if (!fixture_) return;
    int layer = gameObject().layer();
    if (layer < 0 || layer >= PhysicsLayers::kMaxLayers) {
        if (filterLayer_ != layer)
            Log::Warning("Collider2D on '" + gameObject().name() + "': layer " + std::to_string(layer) +
                         " is outside the physics layers; it collides as \"Default\"");
        // Keeps the object's real layer, not the 0 used in its place. A layer of -5 is stored as
        // -5, so SyncToTransform sees no change next time and the warning is not repeated.
        filterLayer_ = layer;
        layer = 0;
    } else {
        filterLayer_ = layer;
    }
    b2Filter filter;
    // Each layer has one bit: layer 3 gives 1 << 3, which is 8.
    filter.categoryBits = static_cast<uint16_t>(1u << layer);
    filter.maskBits = PhysicsWorld::Instance().layers().CollisionMask(layer);
    fixture_->SetFilterData(filter);
}

void Collider2D::SyncToTransform() {
    if (!fixture_) return;
    // Checked ahead of the version test, so a layer change is picked up even when the transform
    // did not move.
    if (gameObject().layer() != filterLayer_) ApplyFilter();
    unsigned long long version = transform().Version();
    if (version == syncedVersion_) return;
    syncedVersion_ = version;
    // A reparent may have put the collider under another body (or taken it from one).
    if (FindHostRigidbody() != host_->rigidbody()) {
        Rehome();
        return;
    }
    ShapeFrame frame = ComputeFrame();
    // frame_ stays as it was when the difference is small, so slow drift adds up against the last
    // built shape until it passes the tolerance.
    if (!frame.Near(frame_)) Reshape(frame);
}

void Collider2D::Reshape(const ShapeFrame& frame) {
    // A new fixture would end every contact and begin it again a step later: a body growing on the
    // floor would land anew each frame. The derived class builds the shape on a nameless scratch
    // fixture, which no contact or query ever sees, and the live fixture takes it over.
    b2Body* body = host_->body();
    b2FixtureDef def;
    def.density = 1.0f;
    def.isSensor = isTrigger_;
    b2Fixture* scratch = CreateShapeFixture(*body, def, frame);
    b2Shape* to = fixture_->GetShape();
    const b2Shape* from = scratch->GetShape();
    // The casts below hold only when both shapes report the same type; any other pairing falls
    // back to a full Rehome.
    bool copied = true;
    if (to->GetType() == b2Shape::e_polygon && from->GetType() == b2Shape::e_polygon) {
        *static_cast<b2PolygonShape*>(to) = *static_cast<const b2PolygonShape*>(from);
    } else if (to->GetType() == b2Shape::e_circle && from->GetType() == b2Shape::e_circle) {
        *static_cast<b2CircleShape*>(to) = *static_cast<const b2CircleShape*>(from);
    } else {
        copied = false;
    }
    // Its shape is what from points to, so it goes only after the copy, and before Rehome can
    // leave the body.
    body->DestroyFixture(scratch);
    if (!copied) {
        Rehome();
        return;
    }
    frame_ = frame;
    // The broad phase learns the new bounds.
    body->SetTransform(body->GetPosition(), body->GetAngle());
    // The shape's new area changes the mass, even though the fixture is the same.
    if (Rigidbody2D* rb = host_->rigidbody()) rb->ApplyMass();
}

} // namespace engine
