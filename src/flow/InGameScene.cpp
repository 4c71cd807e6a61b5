/*
 * Builds the playable scene in code: the managers that outlast a scene, then the course, the
 * runners, the camera, the game flow and the user interface. The course layout is checked first,
 * and the runner's start is worked out from its geometry and shared with the camera, so the order
 * of the steps matters. Later parts are handed pointers to earlier ones, and the returned
 * InGameScene gathers the main ones for the caller. The same build serves direct callers and the
 * scene manager, where it is registered under the scene's name.
 */
#include "flow/InGameScene.h"

#include "audio/GlobalSoundManager.h"
#include "audio/HapticManager.h"
#include "audio/SoundResourceTable.h"
#include "core/GameConfigData.h"
#include "core/GlobalEventManager.h"
#include "course/CourseBuilder.h"
#include "course/CourseGeometry.h"
#include "course/MapManager.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraLetterbox.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "flow/GameFlowManager.h"
#include "flow/UserBestScoreRecord.h"
#include "look/Style.h"
#include "runners/CameraMover.h"
#include "runners/CameraSetting.h"
#include "runners/Player.h"
#include "runners/PlayerManager.h"
#include "runners/RunnerEffects.h"
#include "runners/RunnerTemplates.h"
#include "services/GlobalAdsManager.h"
#include "services/HouseAdsService.h"
#include "services/HouseAdsSettings.h"
#include "ui/HouseAdsScreen.h"
#include "ui/InGamePanelBuilder.h"
#include "ui/KeyPopup.h"
#include "ui/PanelBuilder.h"
#include "ui/PopupBuilder.h"
#include "ui/RankingListBuilder.h"
#include "ui/RunPopupBuilder.h"
#include "ui/ServiceScreensBuilder.h"
#include "ui/SettingPopUp.h"
#include "ui/UIBuilder.h"

namespace Korvel::Tumbra {

namespace {

// The whole course with a margin fills the width of a portrait screen at this many design pixels a
// world unit (1080 design pixels over 11.6 units).
constexpr int kUnitSize = 93;
// The close view of the title: the runner a little below the middle of the screen.
constexpr float kCloseOrthoSize = 4.5f;
// Added to the runner's start to place the close view: a runner starting at (0, -5) puts the
// camera at (2, -2.8).
const engine::Vec3 kCloseViewOffset{2.0f, 2.2f, 0};

// The boot scene makes them; a game scene built on its own (tests, benchmarks) makes the bus, the
// advertising and the music here and keeps them across scenes.
void EnsureGlobalManagers() {
    // Each manager is looked up before it is made, so building the scene again does not add a
    // second one beside the one that was kept.
    auto& scenes = engine::SceneManager::Instance();
    if (!scenes.FindObjectOfType<GlobalEventManager>(true)) {
        auto& go = engine::GameObject::Create("GlobalEventManager");
        engine::DontDestroyOnLoad(go);
        go.AddComponent<GlobalEventManager>();
    }
    if (!scenes.FindObjectOfType<GlobalAdsManager>(true)) {
        // The house advertisements stand in for the advertising network; the continue's reward
        // comes from them.
        auto& go = engine::GameObject::Create("GlobalAdsManager");
        engine::DontDestroyOnLoad(go);
        GlobalAdsManager& ads = AddGlobalAdsManager(go);
        // The service has to be set before StartAdsInit below, which starts the advertising with
        // it. The advertisement screen is kept across scenes as well, since the service outlives
        // the scene that built it.
        ads.SetService(
            std::make_unique<HouseAdsService>(HouseAdsSettings::Load(), engine::Application::DeviceId()));
        engine::DontDestroyOnLoad(BuildHouseAdsScreen().gameObject());
        ads.StartAdsInit();
    }
    if (!scenes.FindObjectOfType<GlobalSoundManager>(true)) {
        auto& go = engine::GameObject::Create("GlobalSoundManager");
        engine::DontDestroyOnLoad(go);
        go.AddComponent<GlobalSoundManager>();
        go.AddComponent<SoundResourceTable>("sounds/tables/Global");
    }
}

// Makes the main camera with its sizing, its letterbox bars and its mover. The tag and the
// CameraMover belong on the same object, as the game flow looks the mover up on the main camera.
engine::Camera& BuildCamera(engine::Vec3 runnerStart) {
    engine::GameObject& go = engine::GameObject::Create("Main Camera");
    go.SetTag("MainCamera");
    go.transform().SetPosition({0, 0, -10});
    auto& camera = go.AddComponent<engine::Camera>();
    camera.SetBackgroundColor(Style::Get().color("skyBottom"));
    auto& setting = go.AddComponent<CameraSetting>();
    setting.unitSize = kUnitSize;
    setting.mainCamera = &camera;
    auto& bars = go.AddComponent<engine::CameraLetterbox>();
    // Portrait 9:16, which at the design width of 1080 pixels makes a height of 1920.
    bars.aspect = 9.0f / 16.0f;
    bars.barColor = Style::Get().color("letterbox");
    bars.bars().SetActive(false);
    auto& mover = go.AddComponent<CameraMover>();
    // Only x and y follow the runner. The depth stays at -10, the same as the camera's own start,
    // so the view moves without changing its distance.
    mover.playerFocusPosition = {runnerStart.x + kCloseViewOffset.x, runnerStart.y + kCloseViewOffset.y, -10};
    mover.playerFocusOrthoSize = kCloseOrthoSize;
    return camera;
}

PlayerManager& BuildPlayerManager() {
    auto& go = engine::GameObject::Create("PlayerManager");
    go.SetActive(false); // the templates are in place before the manager fills its pools
    auto& manager = go.AddComponent<PlayerManager>();
    manager.aiTemplate = &RunnerTemplates::MakeAITemplate();
    manager.jumpParticleTemplate =
        &RunnerTemplates::MakeEffectTemplate<PlayerJumpParticle>("JumpParticle", "#FFFFFF");
    manager.playerDeadParticleTemplate = &RunnerTemplates::MakeDeathBurstTemplate("PlayerDeadParticle");
    manager.giantJumpParticle =
        &RunnerTemplates::MakeEffectTemplate<GiantJumpParticle>("GiantJumpParticle", "#FFD23F");
    manager.jumpPadParticleObj =
        &RunnerTemplates::MakeEffectTemplate<JumpPadParticle>("JumpPadParticle", "#6BE38A");
    // Activation comes last. A template assigned after this line would be missing when the manager
    // fills its pools.
    go.SetActive(true);
    return manager;
}

} // namespace

// Returns the error of a course that fails its check, before any course, runner or panel is made.
// The global managers and the haptic manager exist by then and stay.
common::Result<InGameScene> BuildInGameScene(const InGameSceneSettings& settings) {
    EnsureGlobalManagers();
    InGameScene scene;
    if (!HapticManager::Instance()) engine::GameObject::Create("HapticManager").AddComponent<HapticManager>();

    const common::Result<CourseLayout> checked = LoadCheckedCourse();
    if (!checked) return checked.Error();
    const CourseLayout& layout = *checked;
    BuiltCourse course = BuildCourse(layout);
    scene.map = course.mapManager;
    const CourseGeometry geometry(layout.settings);
    // Half a body is added above the row because the position is the runner's centre: with a body
    // of 1 the centre sits 0.5 above the ground, so the runner stands on it instead of in it.
    const engine::Vec2 start =
        geometry.WorldAboveRow(GroundType::Down, InGameScene::StartRow, RunnerTemplates::BodySize / 2);
    const engine::Vec3 runnerStart{start.x, start.y, 0};

    scene.playerManager = &BuildPlayerManager();
    scene.player = RunnerTemplates::MakePlayer(runnerStart).GetComponent<Player>();
    scene.camera = &BuildCamera(runnerStart);

    auto& flowObj = engine::GameObject::Create("GameFlowManager");
    scene.flow = &flowObj.AddComponent<GameFlowManager>();
    scene.flow->gameConfigData = GameConfigData::Instance();
    // The record sits on the same object as the flow, so the plain pointer stays valid as long as
    // the flow does. StartUp lets three frames pass before it reads the record, and it is set by
    // then.
    scene.flow->bestScoreRecord = &flowObj.AddComponent<UserBestScoreRecord>();

    engine::Transform& canvas = UIBuilder::CreateCanvas("Canvas").transform();
    scene.mainPanel = &BuildMainPanel(canvas);
    scene.touchPanel = &BuildTouchAlarmPanel(canvas);
    BuildTitleLoadPanel(canvas);
    BuildTestPanel(canvas);
    engine::Button* debugButton = BuildDebugButton(canvas);
    // Made before the popups, because the result and setting popups below are handed this toast.
    ToastMessage* toast = &BuildToast(canvas);
    // The lambda captures locals by reference, so it may only run during this call and must not be
    // kept. It also fills in the popup pointers of the returned scene.
    scene.popups = &BuildPopupController("PopupController", canvas, false, [&](engine::Transform& holder) {
        scene.titlePopup = &AddTitlePopup(holder);
        scene.resultPopup = &AddResultPopup(holder, settings.shareURL, toast);
        // The same settings popup is added under two keys, one of them for the GDPR variant, so
        // callers pick it by name.
        AddSettingPopup(holder, Key::Popup::Setting, toast);
        AddSettingPopup(holder, Key::Popup::SettingPopup_GDPR, toast);
        AddRankingListPopup(holder);
    });
    scene.ui = &BuildUIManager(nullptr, debugButton);
    return scene;
}

void RegisterInGameScene(const InGameSceneSettings& settings) {
    // The settings are captured by value, since the scene may be loaded long after the caller's
    // copy is gone. A failed build is only logged, as there is no caller to return the error to.
    engine::SceneManager::Instance().RegisterScene(InGameScene::Name, [settings](engine::Scene&) {
        if (auto scene = BuildInGameScene(settings); !scene) engine::Log::Error(scene.Error().message);
    });
}

} // namespace Korvel::Tumbra
