/*
 * Slides a whole row between two local positions and changes the speed of runners in contact with
 * it. Show and Hide ignore the position and duration passed in and use their own points and 0.3
 * seconds; entering and staying set the speed, and leaving restores the default.
 */
#include "course/Map_MovingWalker.h"

#include "core/GameConfigData.h"
#include "course/CourseRunner.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TransformTweens.h"

namespace Korvel::Tumbra {

void Map_MovingWalker::Show(float, float, GroundType, bool, Callback callback) {
    transform().SetLocalPosition(hidePosition);
    gameObject().SetActive(true);
    engine::Tweens::Kill(&transform());
    engine::DOLocalMove(transform(), showPosition, 0.3f);
    // Runs as the slide starts, not when it ends.
    if (callback) callback();
}

void Map_MovingWalker::Hide(float, float, GroundType, bool useAnimation, Callback done) {
    engine::Tweens::Kill(&transform());
    if (!useAnimation) {
        transform().SetLocalPosition(hidePosition);
        // Called before the row is switched off, in the same order as after an animated slide.
        if (done) done();
        gameObject().SetActive(false);
        return;
    }
    engine::Ref<engine::GameObject> self(&gameObject());
    engine::DOLocalMove(transform(), hidePosition, 0.3f).OnComplete([self, done] {
        if (done) done();
        if (self) self->SetActive(false);
    });
}

CourseRunner* Map_MovingWalker::RunnerOf(const engine::Collision2D& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag("Player") || !collision.collider)
        return nullptr;
    return CourseRunner::OnBody(*collision.collider);
}

void Map_MovingWalker::SetSpeed(const engine::Collision2D& collision) {
    const GameConfigData* config = GameConfigData::Instance();
    // Without a config the runner keeps its current speed.
    if (CourseRunner* runner = RunnerOf(collision); runner && config)
        runner->SetMoveSpeed(config->MovingWalkerSpeed());
}

void Map_MovingWalker::OnCollisionExit2D(const engine::Collision2D& collision) {
    if (CourseRunner* runner = RunnerOf(collision)) runner->SetDefaultMoveSpeed();
}

} // namespace Korvel::Tumbra
