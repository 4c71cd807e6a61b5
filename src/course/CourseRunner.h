#pragma once
// What the course needs of a runner. The runners' own classes (the shared runner base and the local
// player) implement it; the course finds it on the rigid body of whatever touches its devices.
#include <cstdint>

#include "core/Enums.h"
#include "engine/math/Vector.h"

namespace engine {
class Collider2D;
}

namespace Korvel::Tumbra {

class CourseRunner {
public:
    virtual ~CourseRunner() = default;

    // 0 is the local runner.
    virtual int32_t Id() const = 0;
    virtual PlayerState GetPlayerState() const = 0;
    virtual DirectionType CurrentDirectionType() const = 0;
    // True only for the local player, the one runner that rides jump pads and fires the triggers.
    virtual bool IsLocalPlayer() const = 0;

    // Turns the runner onto the next direction of the ring.
    virtual void ChangeDirection() = 0;
    virtual void SetMoveSpeed(float speed) = 0;
    virtual void SetDefaultMoveSpeed() = 0;
    // The flight of a jump pad to the landing point on the opposite ground (local player only).
    virtual void DoMoveToJumpEndPosition(engine::Vec3 jumpEndPosition) = 0;

    // The runner on the rigid body of a collider, if any.
    static CourseRunner* OnBody(const engine::Collider2D& collider);
    // The runner on the collider's own object, if any.
    static CourseRunner* OnObject(const engine::Collider2D& collider);
    // The local player on the rigid body of a collider, if that is what it carries.
    static CourseRunner* LocalPlayerOnBody(const engine::Collider2D& collider);
};

} // namespace Korvel::Tumbra
