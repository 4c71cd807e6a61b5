#pragma once
// Queries of the 2D world. Layer masks are bit sets of layer indices (LayerMask::GetMask). Trigger
// colliders are reported too unless PhysicsWorld::SetQueriesHitTriggers(false); inactive colliders
// never are.
#include <limits>

#include "engine/math/Vector.h"

namespace engine {

class Collider2D;
class Rigidbody2D;

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    Vec2 point;
    Vec2 normal;
    float distance = 0;
    // Share of the ray's length at which it hit, 0..1.
    float fraction = 0;
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
public:
    static constexpr int kAllLayers = ~0;
    // Rays longer than this are cut to it (an "endless" ray still needs an end point).
    static constexpr float kMaxRayDistance = 100000.0f;

    // The nearest collider on the ray. A ray that starts inside a collider hits it at the origin with
    // fraction 0 and the normal facing back along the ray. A zero or negative distance, or a zero
    // direction, hits nothing.
    static RaycastHit2D Raycast(Vec2 origin, Vec2 direction,
                                float distance = std::numeric_limits<float>::infinity(),
                                int layerMask = kAllLayers);

    // Fills results with the colliders overlapping the circle; returns how many, never more than
    // capacity. A zero or negative radius or capacity finds nothing.
    static int OverlapCircleNonAlloc(Vec2 center, float radius, Collider2D** results, int capacity,
                                     int layerMask = kAllLayers);
    // One collider overlapping the circle, or null.
    static Collider2D* OverlapCircle(Vec2 center, float radius, int layerMask = kAllLayers);

    // The collision matrix at run time (an engine reset reads the file again).
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
};

} // namespace engine
