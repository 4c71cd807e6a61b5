/*
 * Posts ShowTutorial when a body tagged Player enters the trigger, unless its runner is still
 * spawning or the tutorial flag is already set; a tagged body without a runner is logged and
 * ignored.
 */
#include "course/TutorialCollider.h"

#include "core/EventType.h"
#include "course/CourseEvents.h"
#include "course/CourseRunState.h"
#include "course/CourseRunner.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/GameObject.h"
#include "util/Utils.h"

namespace Korvel::Tumbra {

void TutorialCollider::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    CourseRunner* runner = CourseRunner::OnBody(other);
    if (!runner) {
        Utils::MakeLog(Utils::LogCategory::COMMON, "Player is Null " + gameObject().name());
        return;
    }
    // The posted event stops game time, so a spawning runner must not cause it.
    if (runner->GetPlayerState() != PlayerState::Spawn && !CourseRunState::IsShowTutorial())
        PostCourseEvent(EventType::ShowTutorial, this);
}

} // namespace Korvel::Tumbra
