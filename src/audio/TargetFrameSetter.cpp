/*
 * Asks the application for the TargetFrameRate of 60 on Awake.
 */
#include "audio/TargetFrameSetter.h"

#include "engine/app/Application.h"

namespace Korvel::Tumbra {

void TargetFrameSetter::Awake() {
    engine::Application::SetTargetFrameRate(TargetFrameRate);
}

} // namespace Korvel::Tumbra
