#pragma once
// The game scene "03.InGame": the course from its content, the local runner and the computer
// runners' templates, the camera with its two views, the game flow, the panels and the popups. The
// app opens it by name; tests and benchmarks build it straight into an empty scene.
#include <string>

#include "common/Result.h"

namespace engine {
class Camera;
}

namespace Korvel::Tumbra {

class GameFlowManager;
class MainPanel;
class MapManager;
class Player;
class PlayerManager;
class PopupController;
class ResultPopup;
class TitlePopup;
class TouchAlarmPanel;
class UIManager;

struct InGameScene {
    static constexpr const char* Name = "03.InGame";
    // The row of the first ground the local runner stands on when a run begins.
    static constexpr int StartRow = 2;

    GameFlowManager* flow = nullptr;
    PlayerManager* playerManager = nullptr;
    Player* player = nullptr;
    MapManager* map = nullptr;
    engine::Camera* camera = nullptr;
    UIManager* ui = nullptr;
    PopupController* popups = nullptr;
    MainPanel* mainPanel = nullptr;
    TouchAlarmPanel* touchPanel = nullptr;
    TitlePopup* titlePopup = nullptr;
    ResultPopup* resultPopup = nullptr;
};

struct InGameSceneSettings {
    // The store page's web address that the result popup shares (a deployment setting).
    std::string shareURL = "https://tumbra.example/app";
};

// Builds the scene into the active scene; fails with the course's message, naming the file and the
// rule, when the course content may not be built. The music and the event bus are kept across
// scenes: they are made here when no earlier scene made them.
common::Result<InGameScene> BuildInGameScene(const InGameSceneSettings& settings = {});

// Makes the scene loadable by its name; a course that fails to build is logged as an error and
// leaves the scene without its game.
void RegisterInGameScene(const InGameSceneSettings& settings = {});

} // namespace Korvel::Tumbra
