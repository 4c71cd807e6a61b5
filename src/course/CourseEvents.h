#pragma once
// Posting from the course's devices: through the app registry's bus, skipped while there is none.
#include "core/EventPayload.h"
#include "core/EventType.h"

namespace engine {
class Component;
}

namespace Korvel::Tumbra {

void PostCourseEvent(EventType eventType, engine::Component* sender, EventPayload param = {});

} // namespace Korvel::Tumbra
