/*
 * Places a coin and lets runner 0 collect it. A touch posts the event at once, then starts the
 * effect and shrinks the picture, and a delayed call switches the coin off one second later and
 * makes the picture whole for the next use.
 */
#include "course/Coin.h"

#include "core/EventType.h"
#include "course/CourseEvents.h"
#include "course/CourseRunner.h"
#include "engine/physics/Collider2D.h"
#include "engine/tween/TransformTweens.h"

namespace Korvel::Tumbra {

void Coin::Spawn(engine::Vec3 spawnPosition) {
    transform().SetLocalPosition(spawnPosition);
    gameObject().SetActive(true);
    transform().SetLocalScale({1, 1, 1});
}

void Coin::RightMove() {
    transform().SetLocalPosition(transform().localPosition() + engine::Vec3{horizontalMoveOffset, 0, 0});
}
void Coin::LeftMove() {
    transform().SetLocalPosition(transform().localPosition() - engine::Vec3{horizontalMoveOffset, 0, 0});
}
void Coin::UpMove() {
    transform().SetLocalPosition(transform().localPosition() + engine::Vec3{0, verticalMoveOffset, 0});
}
void Coin::DownMove() {
    transform().SetLocalPosition(transform().localPosition() - engine::Vec3{0, verticalMoveOffset, 0});
}

void Coin::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    CourseRunner* runner = CourseRunner::OnBody(other);
    if (!runner || runner->Id() != 0) return;
    PostCourseEvent(EventType::GetCoin, this);
    if (triggerParticleObj) triggerParticleObj->SetActive(true);
    if (coinImageTransform) {
        engine::Tweens::Kill(coinImageTransform);
        // The 0.3 second shrink fits inside the one second delay, so the picture has gone before
        // the coin is switched off.
        engine::DOScale(*coinImageTransform, 0.0f, 0.3f);
    }
    engine::Ref<Coin> self(this);
    engine::Tweens::DelayedCall(
        1.0f,
        [self] {
            // The coin may be destroyed during the delay; the Ref then tests false and nothing is
            // touched.
            if (!self) return;
            if (self->triggerParticleObj) self->triggerParticleObj->SetActive(false);
            self->gameObject().SetActive(false);
            // CoinController::ShowSet only activates coins and restores no scale, so without this
            // line a collected coin would come back with an invisible picture.
            if (self->coinImageTransform) self->coinImageTransform->SetLocalScale({1, 1, 1});
        },
        true)
        .SetTarget(*this);
}

void Coin::RemapReferences(const engine::CloneMap& map) {
    map.Apply(triggerParticleObj);
    auto remap = [&](engine::Transform*& t) {
        // Pointers to objects outside the cloned tree are not in the map and keep their target.
        if (t)
            if (auto* go = map.Find(&t->gameObject())) t = &go->transform();
    };
    remap(scaler);
    remap(coinImageTransform);
}

} // namespace Korvel::Tumbra
