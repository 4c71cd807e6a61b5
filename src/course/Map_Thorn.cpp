/*
 * Slides a thorn out and back and reports the runners it touches. Both collision callbacks go
 * through Touch, which finds the runner, checks its state and posts DeadPlayer with its id; the
 * runner itself is not changed here.
 */
#include "course/Map_Thorn.h"

#include "core/EventType.h"
#include "core/GameConfigData.h"
#include "course/CourseEvents.h"
#include "course/CourseRunner.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TransformTweens.h"

namespace Korvel::Tumbra {

void Map_Thorn::Show() {
    transform().SetLocalPosition(hidePosition);
    const GameConfigData* config = GameConfigData::Instance();
    float scale = config ? config->ThornScale() : 1.0f;
    if (scalerTransform) scalerTransform->SetLocalScale({scale, scale, scale});
    gameObject().SetActive(true);
    // A Hide still running would pull the thorn back and switch it off when it finished.
    engine::Tweens::Kill(&transform());
    engine::DOLocalMove(transform(), showPosition, 0.3f);
}

void Map_Thorn::Hide() {
    // The thorn may be destroyed during the 0.15 seconds, so the callback holds a Ref and tests
    // it.
    engine::Ref<engine::GameObject> self(&gameObject());
    engine::DOLocalMove(transform(), hidePosition, 0.15f).OnComplete([self] {
        if (self) self->SetActive(false);
    });
}

void Map_Thorn::OnCollisionEnter2D(const engine::Collision2D& collision) {
    Touch(collision, true);
}
void Map_Thorn::OnCollisionStay2D(const engine::Collision2D& collision) {
    Touch(collision, false);
}

void Map_Thorn::Touch(const engine::Collision2D& collision, bool begins) {
    if (!collision.gameObject || !collision.gameObject->CompareTag("Player") || !collision.collider) return;
    CourseRunner* runner = CourseRunner::OnBody(*collision.collider);
    if (!runner) {
        engine::Log::Info("player is null");
        return;
    }
    // A runner in the Spawn state survives both kinds of contact.
    PlayerState state = runner->GetPlayerState();
    // A new contact kills even a dead runner again; a lasting one only a living runner.
    bool kills =
        begins ? state != PlayerState::Spawn : state != PlayerState::Spawn && state != PlayerState::Dead;
    if (kills) PostCourseEvent(EventType::DeadPlayer, this, DeadPlayerData{runner->Id()});
}

void Map_Thorn::RemapReferences(const engine::CloneMap& map) {
    if (scalerTransform) {
        if (auto* go = map.Find(&scalerTransform->gameObject())) scalerTransform = &go->transform();
    }
}

} // namespace Korvel::Tumbra
