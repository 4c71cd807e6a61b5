#pragma once
// A moving walkway: a row that slides in and away as a whole and sets the speed of every runner
// standing on it.
#include "course/GroundDepth.h"
#include "engine/physics/Collision2D.h"

namespace Korvel::Tumbra {

class Map_MovingWalker : public GroundDepth {
    TUMBRA_COMPONENT(Map_MovingWalker)
public:
    engine::Vec3 hidePosition; // local
    engine::Vec3 showPosition;

    void Show(float showPos, float duration, GroundType groundType, bool useAnimation,
              Callback callback) override;
    void Hide(float hidePos, float duration, GroundType groundType, bool useAnimation,
              Callback done) override;

    void OnCollisionEnter2D(const engine::Collision2D& collision) override { SetSpeed(collision); }
    void OnCollisionStay2D(const engine::Collision2D& collision) override { SetSpeed(collision); }
    void OnCollisionExit2D(const engine::Collision2D& collision) override;

private:
    static class CourseRunner* RunnerOf(const engine::Collision2D& collision);
    void SetSpeed(const engine::Collision2D& collision);
};

} // namespace Korvel::Tumbra
