#pragma once
// What a contact notice hands to each side. The pointers are valid for the duration of the call only.
//
// Notices come after the physics step, never from inside it: Enter in the step a pair begins to touch,
// Stay in every later step while it does, Exit when it stops. Both sides hear each one, and a collider
// on a child speaks for its body's object too. Deactivating a side ends its pairs with an Exit, which
// that side's enabled components also hear; a destroyed collider is handed to no one, so the pairs it
// was in end without a notice. A change of layer or of the collision matrix takes effect one step
// later (Box2D pairs refiltered fixtures at the end of a step).
#include <array>

#include "engine/math/Vector.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class GameObject;

struct ContactPoint2D {
    Vec2 point;
    // Points from the other collider toward the receiving one (a body landing on a floor reads up).
    Vec2 normal;
    // Negative while the shapes overlap.
    float separation = 0;
};

struct Collision2D {
    Collider2D* collider = nullptr;      // the other collider
    Collider2D* otherCollider = nullptr; // the receiver's own collider
    Rigidbody2D* rigidbody = nullptr;    // the other collider's body, or null for a static collider
    GameObject* gameObject = nullptr;    // the other collider's object
    // Velocity of the other body relative to the receiver's, at the moment of the notice.
    Vec2 relativeVelocity;
    // Box2D keeps at most two points a contact; an exit notice carries none.
    int contactCount = 0;
    std::array<ContactPoint2D, 2> contacts{};

    const ContactPoint2D& GetContact(int index) const { return contacts[static_cast<size_t>(index)]; }
};

} // namespace engine
