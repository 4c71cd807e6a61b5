// The application services that go through the frame loop, kept apart so that the rest of the
// module builds without the engine core.
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"

namespace engine {

void Application::Quit() {
    Log::Info("Quit requested");
    Engine::Instance().RequestQuit();
}

void Application::SetTargetFrameRate(int framesPerSecond) {
    Engine::Instance().SetTargetFrameRate(framesPerSecond);
}

int Application::TargetFrameRate() {
    return Engine::Instance().TargetFrameRate();
}

} // namespace engine
