/*
 * Looks the bus up afresh on each post instead of keeping a pointer; an event posted while there
 * is none is dropped, not queued.
 */
#include "course/CourseEvents.h"

#include "core/GlobalEventManager.h"
#include "core/GlobalManagerTable.h"

namespace Korvel::Tumbra {

void PostCourseEvent(EventType eventType, engine::Component* sender, EventPayload param) {
    if (GlobalEventManager* bus = GlobalManagerTable::EventManager())
        bus->PostNotification(eventType, sender, param);
}

} // namespace Korvel::Tumbra
