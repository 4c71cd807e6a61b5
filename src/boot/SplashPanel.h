#pragma once
// A splash for the boot scene: shown for a moment, then faded to black before the login scene
// (the second scene of the build order) loads.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/task/Task.h"

namespace engine {
class Image;
}

namespace Korvel {

class SplashPanel : public engine::Component {
    TUMBRA_COMPONENT(SplashPanel)
public:
    static constexpr float ShowSeconds = 2.5f;
    static constexpr float FadeSeconds = 0.2f;
    static constexpr int NextSceneBuildIndex = 1;

    SplashPanel() = default;
    SplashPanel(const SplashPanel& o) : engine::Component(o), blackImage(o.blackImage) {}

    // Full-screen and black; faded in before the scene change.
    engine::Ref<engine::Image> blackImage;

    void Start() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    engine::Task<void> Show();
};

} // namespace Korvel
