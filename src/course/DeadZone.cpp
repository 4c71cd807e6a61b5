/*
 * Turns a player body entering the trigger into a DeadPlayer event that carries the runner's id;
 * the sender decides nothing beyond that.
 */
#include "course/DeadZone.h"

#include "core/EventType.h"
#include "course/CourseEvents.h"
#include "course/CourseRunner.h"
#include "engine/scene/GameObject.h"
#include "util/Utils.h"

namespace Korvel::Tumbra {

void DeadZone::SetColliderSizeAndOffset(engine::Vec2 size, engine::Vec2 offset) {
    if (_boxCollider2D) _boxCollider2D->SetSizeAndOffset(size, offset);
}

void DeadZone::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    CourseRunner* runner = CourseRunner::OnBody(other);
    if (!runner) {
        Utils::MakeLog(Utils::LogCategory::COMMON, "Player is Null " + gameObject().name());
        return;
    }
    // A runner still in the Spawn state can touch the trigger without being reported dead.
    if (runner->GetPlayerState() != PlayerState::Spawn)
        PostCourseEvent(EventType::DeadPlayer, this, DeadPlayerData{runner->Id()});
}

} // namespace Korvel::Tumbra
