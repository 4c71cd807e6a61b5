/*
 * Filters trigger touches down to runner 0 heading the ground's own way and posts ShowNextGround
 * with that direction, so a trigger set to Right makes MapManager show the Up ground.
 */
#include "course/NextGroundShowChecker.h"

#include "core/EventType.h"
#include "course/CourseEvents.h"
#include "course/CourseRunner.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/GameObject.h"

namespace Korvel::Tumbra {

void NextGroundShowChecker::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    CourseRunner* player = CourseRunner::LocalPlayerOnBody(other);
    if (!player) {
        engine::Log::Info("player is null");
        return;
    }
    DirectionType current = player->CurrentDirectionType();
    if (player->Id() != 0 || current != directionType) return;
    // Switched off before posting, so a handler that switches it on again is not overruled.
    gameObject().SetActive(false);
    PostCourseEvent(EventType::ShowNextGround, this, current);
}

} // namespace Korvel::Tumbra
