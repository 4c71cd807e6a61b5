#pragma once
// One Box2D body and the scene object it stands for. A Rigidbody2D owns one; so does a collider with
// no body above it (a static body of its own). Internal to the physics module.
#include <vector>

class b2Body;

namespace engine {

class Collider2D;
class PhysicsWorld;
class Rigidbody2D;
class Transform;

class BodyProxy {
public:
    enum class Kind { Static, Kinematic, Dynamic };

    // The body starts disabled at the transform's pose; the owner enables it.
    BodyProxy(Transform& transform, Kind kind, Rigidbody2D* rigidbody);
    ~BodyProxy();
    BodyProxy(const BodyProxy&) = delete;
    BodyProxy& operator=(const BodyProxy&) = delete;

    b2Body* body() const { return body_; }
    Transform& transform() const { return *transform_; }
    // Null for a collider's own static body.
    Rigidbody2D* rigidbody() const { return rigidbody_; }
    const std::vector<Collider2D*>& colliders() const { return colliders_; }
    void AddCollider(Collider2D* c);
    void RemoveCollider(Collider2D* c);

    // Moves the body to its transform when the transform changed since the last sync.
    void TeleportIfMoved();
    // Moves the body to its transform now.
    void Teleport();
    // Moving bodies hand their simulated pose back to their transform.
    void WriteBack();
    // The world went away under the body (engine reset with the owner still alive).
    void Orphan();

    // A rebuild of the world: what the body was, then the body made anew in the new world (disabled,
    // without fixtures), then brought to life as it was.
    struct State {
        int type = 0;
        float x = 0, y = 0, angle = 0;
        float vx = 0, vy = 0, spin = 0;
        bool enabled = false, fixedRotation = false, bullet = false, sleepingAllowed = true;
        float gravityScale = 1, linearDamping = 0, angularDamping = 0;
    };
    State TakeState();
    void Recreate(const State& state);
    void Revive(const State& state);

    int worldIndex = -1; // slot in the world's list, kept by the world

private:
    PhysicsWorld* world_; // the world the body was made in, whichever world is current at its end
    Transform* transform_;
    Rigidbody2D* rigidbody_;
    b2Body* body_ = nullptr;
    std::vector<Collider2D*> colliders_;
    unsigned long long syncedVersion_ = 0;
};

} // namespace engine
