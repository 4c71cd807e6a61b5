#pragma once
// The app-wide scene changes: one load at a time, each started a frame after it was asked for.
#include <optional>
#include <string>

#include "boot/SceneType.h"
#include "engine/scene/Component.h"
#include "engine/task/Task.h"

namespace Korvel {

class GlobalFlowManager : public engine::Component {
    TUMBRA_COMPONENT(GlobalFlowManager)
public:
    GlobalFlowManager() = default;
    // A copy has no load of its own in progress.
    GlobalFlowManager(const GlobalFlowManager& o) : engine::Component(o) {}

    // None for Lobby.
    static std::optional<std::string> GetSceneName(SceneType sceneType);
    // Ignored while another load is in progress, and for a type without a scene.
    void LoadScene(SceneType sceneType);
    bool IsLoadingScene() const { return loadSceneCor; }

private:
    engine::Task<void> LoadSceneRoutine(std::string sceneName);
    bool loadSceneCor = false;
};

} // namespace Korvel
