/*
 * Builds the load and login scenes in code and registers a builder for each of the three scenes.
 * RegisterBootScenes copies the settings into its lambdas, so they reach the managers and the
 * login only when the scene manager runs a builder. The load scene makes the managers first, on
 * objects that carry PersistentMarker, and the starter after them; the login scene makes no
 * managers of its own and relies on those. Within the login scene the widgets come first, because
 * the login component is handed references to them.
 */
#include "boot/BootScenes.h"

#include <memory>

#include "audio/GlobalSoundManager.h"
#include "audio/SoundResourceTable.h"
#include "boot/ApplicationStarter.h"
#include "boot/GlobalFlowManager.h"
#include "boot/KeyScene.h"
#include "boot/PersistentMarker.h"
#include "boot/UIManager_Login.h"
#include "cloud/CloudStartup.h"
#include "cloud/GlobalTimeManager.h"
#include "core/GlobalEventManager.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "look/Style.h"
#include "services/GDPRManager.h"
#include "services/GlobalAdsManager.h"
#include "services/GlobalAnalyticsManager.h"
#include "services/HouseAdsService.h"
#include "services/HouseAdsSettings.h"
#include "ui/InGamePanelBuilder.h"
#include "ui/PopupBuilder.h"
#include "ui/ServiceScreensBuilder.h"
#include "ui/UIBuilder.h"

namespace Korvel {

namespace {

namespace UB = Tumbra::UIBuilder;

// Where the store prompt sends an old version when the settings name no store page.
constexpr const char* kDefaultStoreUrl = "https://tumbra.example/store";

// Returns the object rather than the marker, so a caller can put several components on it, as the
// sound manager and its table need.
engine::GameObject& Persistent(const std::string& name) {
    auto& go = engine::GameObject::Create(name);
    go.AddComponent<PersistentMarker>();
    return go;
}

// For objects that other builders made, which may already carry the marker; the check keeps it
// from being added twice.
void Persist(engine::GameObject& go) {
    if (!go.GetComponent<PersistentMarker>()) go.AddComponent<PersistentMarker>();
}

} // namespace

void BuildGlobalManagers(const DeploySettings& deploy) {
    Persistent("GlobalEventManager").AddComponent<GlobalEventManager>();
    Persistent("GlobalFlowManager").AddComponent<GlobalFlowManager>();

    auto& sound = Persistent("GlobalSoundManager");
    sound.AddComponent<GlobalSoundManager>();
    sound.AddComponent<SoundResourceTable>("sounds/tables/Global");

    // The house advertisements stand in for the advertising network; the continue's reward comes
    // from them. They wait for the consent below.
    auto& adsObject = Persistent("GlobalAdsManager");
    GlobalAdsManager& ads = AddGlobalAdsManager(adsObject);
    // Moves the service into the manager, which owns it from here on.
    ads.SetService(
        std::make_unique<HouseAdsService>(HouseAdsSettings::Load(), engine::Application::DeviceId()));
    Persist(Tumbra::BuildHouseAdsScreen().gameObject());
    Persistent("GDPRManager").AddComponent<GDPRManager>();
    // The form has to outlive this scene: UIManager_Login looks it up by type during the login to
    // tell whether it is on screen.
    Persist(Tumbra::BuildConsentFormScreen().gameObject());

    auto& analytics = Persistent("GlobalAnalyticsManager").AddComponent<GlobalAnalyticsManager>();
    analytics.ingestUrl = deploy.GetString("analyticsUrl");
    analytics.flushSeconds = deploy.GetNumber("analyticsFlushSeconds", 2);

    // The object must come with a GlobalTimeManager on it, as the pointer is used below without a
    // check.
    engine::GameObject& cloud = MakeCloudObject(deploy);
    Persist(cloud);
    // The server clock's reading is the analytics session.
    cloud.GetComponent<GlobalTimeManager>()->onSessionId = SessionIdForAnalytics();

    // The app-wide cover of the scene changes.
    engine::Canvas& canvas = UB::CreateCanvas("GlobalCanvas", 100);
    Persist(canvas.gameObject());
    Tumbra::BuildPopupController("GlobalPopupController", canvas.transform(), true,
                                 [](engine::Transform& holder) { Tumbra::AddLoadingPopup(holder); });
}

void BuildLoadScene(const DeploySettings& deploy) {
    BuildGlobalManagers(deploy);
    engine::GameObject::Create("ApplicationStarter").AddComponent<ApplicationStarter>();
}

UIManager_Login& BuildLoginScene(const DeploySettings& deploy, const LoginRetry& retry) {
    engine::Canvas& canvas = UB::CreateCanvas("Canvas");
    engine::Transform& root = canvas.transform();
    Tumbra::TitleLoadPanel& title = Tumbra::BuildTitleLoadPanel(root);
    // Under the logo, above the spinner: what the login is doing.
    engine::RectTransform& line = UB::CreateRect("ProgressText", root, {0.5f, 0}, {1000, 90}, {0, 620});
    // Empty until UIManager_Login::ShowProgress writes to it.
    engine::Text& progress = UB::AddText(line, "", "body", "textOnColor");
    progress.shadow = Tumbra::Style::Get().shadow("text");
    progress.raycastTarget = false;
    // Filled inside the lambda through a reference and read further down, so the controller's
    // builder has to run the lambda before it returns.
    Tumbra::StorePopup* store = nullptr;
    Tumbra::BuildPopupController("PopupController", root, false, [&](engine::Transform& holder) {
        store = &Tumbra::AddStorePopup(holder, deploy.GetString("storeUrl", kDefaultStoreUrl));
    });

    auto& login = engine::GameObject::Create("UIManager_Login").AddComponent<UIManager_Login>();
    // StartUp reads the title and the progress line right away, so these fields must be set before
    // the component's Start runs.
    login.titleLoadPanel = &title;
    login.progressText = &progress;
    login.storePopup = store;
    login.retry = retry;
    return login;
}

// Each lambda holds its own copy of the settings: the caller's may go away, and later changes to
// it have no effect. Keep the order of registration, since SplashPanel picks the login scene by
// build index 1.
void RegisterBootScenes(const BootSettings& settings) {
    auto& scenes = engine::SceneManager::Instance();
    scenes.RegisterScene(Key::Scene::Load, [settings](engine::Scene&) { BuildLoadScene(settings.deploy); });
    scenes.RegisterScene(Key::Scene::Login, [settings](engine::Scene&) {
        BuildLoginScene(settings.deploy, settings.retry);
        // The hooks are optional, and calling an empty std::function would throw.
        if (settings.onLoginScene) settings.onLoginScene();
    });
    scenes.RegisterScene(Key::Scene::InGame, [settings](engine::Scene&) {
        // The start-up check read the same course, so a failure here means the content changed since.
        common::Result<Tumbra::InGameScene> scene = Tumbra::BuildInGameScene(settings.inGame);
        // A failed build is logged and the hook is skipped, so onInGameScene is only ever handed a
        // scene that was built.
        if (!scene) {
            engine::Log::Error(scene.Error().message);
            return;
        }
        if (settings.onInGameScene) settings.onInGameScene(*scene);
    });
}

} // namespace Korvel
