#pragma once
// The app's three scenes, registered in build order: "01.Load" makes the global managers (each on an
// object that survives the later scenes) and moves on to "02.Login", whose login road opens
// "03.InGame".
#include <functional>

#include "boot/LoginRetry.h"
#include "flow/InGameScene.h"
#include "util/DeploySettings.h"

namespace Korvel {

class UIManager_Login;

struct BootSettings {
    // Where the services are (the back end already chosen).
    DeploySettings deploy;
    Tumbra::InGameSceneSettings inGame;
    LoginRetry retry;
    // Run after each scene is built, for what the app adds to it (the autoplay bot, the recorder).
    std::function<void()> onLoginScene;
    std::function<void(Tumbra::InGameScene&)> onInGameScene;
};

// The persistent managers of the app; "01.Load" makes them, and so do tests that start at the login.
void BuildGlobalManagers(const DeploySettings& deploy);
// "01.Load" into the active scene: the global managers and the starter.
void BuildLoadScene(const DeploySettings& deploy);
// "02.Login" into the active scene: the title, the progress line, the store prompt and the login.
UIManager_Login& BuildLoginScene(const DeploySettings& deploy, const LoginRetry& retry);
// Registers the three scenes in build order.
void RegisterBootScenes(const BootSettings& settings);

} // namespace Korvel
