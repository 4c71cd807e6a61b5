/*
 * Answers ray and circle queries against the physics world and switches collisions between layers.
 * A query checks its input, lets Box2D gather candidate fixtures and passes them to a callback
 * object, which filters them with Matches and keeps what it needs. Raycast runs two queries in
 * turn: a point test at the origin, then the ray itself if nothing was found there. Results are
 * handed out as colliders, recovered from the fixture's user data.
 */
#include "engine/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

namespace {

Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

// The mask has one bit per layer: a fixture on layer 3 has category 8, so mask 12 accepts it and
// mask 4 does not. Fixtures without a collider in their user data are refused, so callers can use
// ColliderOf's result unchecked.
bool Matches(b2Fixture* f, int layerMask, bool hitTriggers) {
    if (!hitTriggers && f->IsSensor()) return false;
    return (static_cast<int>(f->GetFilterData().categoryBits) & layerMask) != 0 && ColliderOf(f) != nullptr;
}

// The first matching fixture that contains a point.
class PointQuery : public b2QueryCallback {
public:
    PointQuery(b2Vec2 p, int mask, bool triggers) : point_(p), mask_(mask), triggers_(triggers) {}
    // Box2D reports fixtures whose bounds overlap the box, hence the exact point test. Returning
    // true continues the search and false ends it, so among overlapping colliders the first one
    // reported wins.
    bool ReportFixture(b2Fixture* f) override {
        if (!Matches(f, mask_, triggers_) || !f->TestPoint(point_)) return true;
        found = f;
        return false;
    }
    b2Fixture* found = nullptr;

private:
    b2Vec2 point_;
    int mask_;
    bool triggers_;
};

// Box2D reports hits in no set order. Returning the fraction clips the ray there, so a later
// report is nearer and may overwrite the stored hit: after 0.8, a hit at 0.3 replaces it, and one
// at 0.5 is then out of reach.
class NearestRay : public b2RayCastCallback {
public:
    NearestRay(int mask, bool triggers) : mask_(mask), triggers_(triggers) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        if (!Matches(f, mask_, triggers_)) return -1.0f; // look past it
        hit = f;
        hitPoint = point;
        hitNormal = normal;
        hitFraction = fraction;
        return fraction; // only nearer hits from now on
    }
    b2Fixture* hit = nullptr;
    b2Vec2 hitPoint, hitNormal;
    float hitFraction = 1.0f;

private:
    int mask_;
    bool triggers_;
};

// Collects colliders that truly overlap the circle until the buffer is full. It keeps a reference
// to the circle, which must outlive the query.
class CircleQuery : public b2QueryCallback {
public:
    CircleQuery(const b2CircleShape& circle, Collider2D** out, int capacity, int mask, bool triggers)
        : circle_(circle), out_(out), capacity_(capacity), mask_(mask), triggers_(triggers) {
        // The circle's centre is already in world space, so its transform is the identity.
        xf_.SetIdentity();
    }
    bool ReportFixture(b2Fixture* f) override {
        if (!Matches(f, mask_, triggers_)) return true;
        // Overlapping bounds are not enough; this tests the actual shapes. Circles and polygons
        // have a single child, index 0.
        if (!b2TestOverlap(&circle_, 0, f->GetShape(), 0, xf_, f->GetBody()->GetTransform())) return true;
        // Writes before comparing with the capacity, so the capacity must be at least 1;
        // OverlapCircleNonAlloc ensures that.
        out_[count++] = ColliderOf(f);
        return count < capacity_;
    }
    int count = 0;

private:
    const b2CircleShape& circle_;
    b2Transform xf_;
    Collider2D** out_;
    int capacity_;
    int mask_;
    bool triggers_;
};

} // namespace

// Returns a default result for bad input or a miss. Distance is in world units whatever the length
// of direction, which is normalized here.
RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask) {
    RaycastHit2D result;
    if (!std::isfinite(direction.x) || !std::isfinite(direction.y)) return result;
    // Scaled first so that a long but finite direction does not overflow its own length.
    float largest = std::max(std::fabs(direction.x), std::fabs(direction.y));
    if (!(largest > 0.0f)) return result;
    Vec2 scaled = direction / largest;
    // For (3e30, 4e30) the squares would overflow a float; scaled to (0.75, 1) the magnitude is
    // 1.25 and the length 5e30.
    float length = scaled.Magnitude() * largest;
    // The negated comparisons also turn away NaN, which fails every ordering test.
    if (!(distance > 0.0f) || !(length > 1e-6f) || !std::isfinite(origin.x) || !std::isfinite(origin.y))
        return result;
    // An infinite distance is allowed and becomes the cap, which keeps the end point computable.
    distance = std::min(distance, kMaxRayDistance);
    Vec2 dir = scaled / scaled.Magnitude();
    PhysicsWorld& physics = PhysicsWorld::Instance();
    bool triggers = physics.queriesHitTriggers();
    b2World& world = physics.world();
    b2Vec2 p1(origin.x, origin.y);

    // A ray that starts inside a collider hits it where it starts (Box2D itself would look past it).
    PointQuery inside(p1, layerMask, triggers);
    b2AABB box;
    // The small box just gathers candidates; PointQuery then tests the exact origin.
    box.lowerBound = p1 - b2Vec2(b2_linearSlop, b2_linearSlop);
    box.upperBound = p1 + b2Vec2(b2_linearSlop, b2_linearSlop);
    world.QueryAABB(&inside, box);
    if (inside.found) {
        result.collider = ColliderOf(inside.found);
        result.point = origin;
        // There is no surface to take a normal from, so it faces back along the ray.
        result.normal = -dir;
        result.distance = 0;
        result.fraction = 0;
    } else {
        NearestRay ray(layerMask, triggers);
        // Near x = 100000000 floats are 8 apart, so adding a length of 1 gives p1 again.
        b2Vec2 p2(origin.x + dir.x * distance, origin.y + dir.y * distance);
        // Box2D aborts on a ray with no length, which a short ray far from the origin rounds to.
        if (p2 == p1 || !p2.IsValid()) return result;
        world.RayCast(&ray, p1, p2);
        if (!ray.hit) return result;
        result.collider = ColliderOf(ray.hit);
        result.point = {ray.hitPoint.x, ray.hitPoint.y};
        result.normal = {ray.hitNormal.x, ray.hitNormal.y};
        result.fraction = ray.hitFraction;
        // The fraction is a share of the capped distance: 0.25 of 40 is 10.
        result.distance = ray.hitFraction * distance;
    }
    result.rigidbody = result.collider->attachedRigidbody();
    return result;
}

// Returns how many entries were written; the rest of the buffer is left untouched. When more
// colliders overlap than fit, the ones kept are those reported first, not the nearest.
int Physics2D::OverlapCircleNonAlloc(Vec2 center, float radius, Collider2D** results, int capacity,
                                     int layerMask) {
    if (!results || capacity <= 0 || !(radius > 0.0f) || !std::isfinite(radius) || !std::isfinite(center.x) ||
        !std::isfinite(center.y))
        return 0;
    PhysicsWorld& physics = PhysicsWorld::Instance();
    b2CircleShape circle;
    circle.m_p.Set(center.x, center.y);
    circle.m_radius = radius;
    CircleQuery query(circle, results, capacity, layerMask, physics.queriesHitTriggers());
    b2AABB box;
    // The square around the circle also catches shapes near its corners, which the exact overlap
    // test drops.
    box.lowerBound.Set(center.x - radius, center.y - radius);
    box.upperBound.Set(center.x + radius, center.y + radius);
    physics.world().QueryAABB(&query, box);
    return query.count;
}

Collider2D* Physics2D::OverlapCircle(Vec2 center, float radius, int layerMask) {
    Collider2D* found = nullptr;
    // A capacity of 1 stops the query at the first overlap, which need not be the closest.
    return OverlapCircleNonAlloc(center, radius, &found, 1, layerMask) > 0 ? found : nullptr;
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    return !PhysicsWorld::Instance().layers().Collides(layerA, layerB);
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    PhysicsWorld& world = PhysicsWorld::Instance();
    world.layers().SetCollides(layerA, layerB, !ignore);
    // Fixtures hold their own copy of the mask bits, so changing the matrix alone would leave live
    // ones colliding as before.
    world.RefilterAll();
}

} // namespace engine
