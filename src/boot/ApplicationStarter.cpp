/*
 * Start runs GoOn as a coroutine, which opens the loading popup, lets a frame pass and then loads
 * the login scene asynchronously.
 */
#include "boot/ApplicationStarter.h"

#include "boot/KeyScene.h"
#include "core/GlobalManagerTable.h"
#include "engine/scene/SceneManager.h"
#include "ui/KeyPopup.h"
#include "ui/PopupController.h"

namespace Korvel {

void ApplicationStarter::Start() {
    if (isGoOnStart) StartRoutine([this] { return GoOn(); });
}

engine::Task<void> ApplicationStarter::GoOn() {
    // Without a popup controller the load goes on uncovered.
    if (Tumbra::PopupController* popups = GlobalManagerTable::PopupController())
        popups->OpenPopUp(Key::Popup::Loading);
    {
        // Gives the popup a frame of its own before the load begins.
        auto wait = engine::NextFrame();
        co_await wait;
    }
    std::shared_ptr<engine::SceneLoadOperation> load =
        engine::SceneManager::Instance().LoadSceneAsync(Key::Scene::Login);
    load->allowSceneActivation = true;
    while (load->progress < 0.9f) {
        auto wait = engine::NextFrame();
        co_await wait;
    }
    load->allowSceneActivation = true;
}

} // namespace Korvel
