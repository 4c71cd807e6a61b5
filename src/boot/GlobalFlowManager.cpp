/*
 * Turns a scene type into a scene name and loads that scene in a routine, one load at a time.
 * LoadScene sets a flag that turns later requests away, and the routine clears it once the load
 * operation reports that it is done.
 */
#include "boot/GlobalFlowManager.h"

#include "boot/KeyScene.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"

namespace Korvel {

std::optional<std::string> GlobalFlowManager::GetSceneName(SceneType sceneType) {
    switch (sceneType) {
    case SceneType::Load:
        return Key::Scene::Load;
    case SceneType::Login:
        return Key::Scene::Login;
    case SceneType::InGame:
        return Key::Scene::InGame;
    case SceneType::Lobby:
        break;
    }
    return std::nullopt;
}

void GlobalFlowManager::LoadScene(SceneType sceneType) {
    if (loadSceneCor) return;
    std::optional<std::string> name = GetSceneName(sceneType);
    if (!name) {
        engine::Log::Warning("No scene to load for scene type " +
                             std::to_string(static_cast<int>(sceneType)));
        return;
    }
    // Set before the routine starts, so a second request in the same frame is already ignored. A
    // type without a scene returned above and leaves the flag clear.
    loadSceneCor = true;
    StartRoutine([this, sceneName = *name] { return LoadSceneRoutine(sceneName); });
}

engine::Task<void> GlobalFlowManager::LoadSceneRoutine(std::string sceneName) {
    {
        auto wait = engine::NextFrame();
        co_await wait;
    }
    std::shared_ptr<engine::SceneLoadOperation> load =
        engine::SceneManager::Instance().LoadSceneAsync(sceneName);
    while (!load->isDone) {
        auto wait = engine::NextFrame();
        co_await wait;
    }
    loadSceneCor = false;
}

} // namespace Korvel
