#pragma once
// The boot scene's way on: covers the screen with the loading popup and loads the login scene in
// the background, letting it replace the boot scene once it is ready.
#include "engine/scene/Component.h"
#include "engine/task/Task.h"

namespace Korvel {

class ApplicationStarter : public engine::Component {
    TUMBRA_COMPONENT(ApplicationStarter)
public:
    // Off: the boot scene stays until something else loads the next scene.
    bool isGoOnStart = true;

    void Start() override;

private:
    engine::Task<void> GoOn();
};

} // namespace Korvel
