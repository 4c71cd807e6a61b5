/*
 * Posts HidePreviousGroundDepth with the runner's current direction when the local player enters
 * the trigger; other runners cross it without effect.
 */
#include "course/HideGroundDepthChecker.h"

#include "core/EventType.h"
#include "course/CourseEvents.h"
#include "course/CourseRunner.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/GameObject.h"

namespace Korvel::Tumbra {

void HideGroundDepthChecker::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    CourseRunner* player = CourseRunner::OnObject(other);
    if (player && player->IsLocalPlayer())
        PostCourseEvent(EventType::HidePreviousGroundDepth, this, player->CurrentDirectionType());
}

} // namespace Korvel::Tumbra
