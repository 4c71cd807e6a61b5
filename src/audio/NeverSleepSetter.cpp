/*
 * Passes true to the application's screen sleep setting on Awake.
 */
#include "audio/NeverSleepSetter.h"

#include "engine/app/Application.h"

namespace Korvel::Tumbra {

void NeverSleepSetter::Awake() {
    engine::Application::SetScreenSleep(true);
}

} // namespace Korvel::Tumbra
