// The game's entry point: flags, then the engine loop.
#include <iostream>

#include "Options.h"

#include "audio/GlobalSoundManager.h"
#include "audio/KeySound.h"
#include "audio/SoundResourceTable.h"
#include "cloud/CloudStartup.h"
#include "cloud/EmbeddedBackend.h"
#include "core/ContentCheck.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/app/Application.h"
#include "engine/app/DeviceId.h"
#include "engine/audio/AudioOutput.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/world/StandardModules.h"
#include "engine/world/World.h"
#include "services/GlobalAnalyticsManager.h"
#include "services/KeyAnalytics.h"
#include "ui/StyleShowcase.h"
#include "util/DeploySettings.h"
#include "util/Random.h"

namespace {

// Music and the click sound live on a persistent object, as the game's boot scene will place them.
void StartSound() {
    auto& go = engine::GameObject::Create("GlobalSoundManager");
    engine::DontDestroyOnLoad(go);
    auto& sound = go.AddComponent<Korvel::GlobalSoundManager>();
    go.AddComponent<Korvel::SoundResourceTable>("sounds/tables/Global");
    sound.ChangeBGM(Key::Sound::BGM, false, true);
}

// Every button of the showcase clicks like the game's buttons.
void AddClickSounds() {
    for (auto* button : engine::SceneManager::Instance().FindObjectsOfType<engine::Button>(true)) {
        button->onClick.AddListener([] {
            if (auto* sound = engine::SceneManager::Instance().FindObjectOfType<Korvel::GlobalSoundManager>())
                sound->PlaySFX(Key::Sound::Common_ClickButton);
        });
    }
}

// Until the login scene exists: the cloud signs in and loads the record; analytics sends once it is up.
void StartCloudServices(const Korvel::DeploySettings& deploy) {
    auto& go = engine::GameObject::Create("GlobalAnalyticsManager");
    engine::DontDestroyOnLoad(go);
    auto& analytics = go.AddComponent<Korvel::GlobalAnalyticsManager>();
    analytics.ingestUrl = deploy.GetString("analyticsUrl");
    analytics.flushSeconds = deploy.GetNumber("analyticsFlushSeconds", 2);
    Korvel::StartCloud(deploy, [&analytics] {
        analytics.CompleteFirebaseInit();
        analytics.SendEvent(Key::Analytics::Event::StartApp);
        analytics.SendEventParam(Key::Analytics::Event::StartGame, nullptr);
    });
}

// The portrait window of a phone-sized screen; headless screenshots use the same size.
constexpr int kWindowWidth = 540;
constexpr int kWindowHeight = 960;
// Every screen of the game is laid out for this portrait design.
constexpr engine::Vec2 kDesignSize{1080, 1920};
} // namespace

int main(int argc, char** argv) {
    auto parsed = tumbra::ParseOptions(argc, argv);
    if (auto* stop = std::get_if<tumbra::OptionsExit>(&parsed)) {
        (stop->code == tumbra::kExitOk ? std::cout : std::cerr)
            << (stop->code ? "tumbra: " : "") << stop->text << "\n";
        return stop->code;
    }
    const tumbra::Options& options = std::get<tumbra::Options>(parsed);
    bool headless = options.headless;
    double seconds = options.seconds;
    const double shotEvery = options.screenshotEvery;
    const std::string &dataDir = options.dataDir, &shotDir = options.screenshotDir, &script = options.script;
    const bool offscreenFallback = options.offscreenFallback;
    const unsigned seed = options.seed;

    engine::Log::SetName("tumbra");
    engine::Paths::SetApplicationName("tumbra");
    engine::SetDeviceIdKey("org.tumbra.game/device-id/v1");
    if (!dataDir.empty()) engine::Paths::SetUserDataDir(dataDir);
    engine::Application::SetUserDataDir(engine::Paths::UserDataDir());
    engine::Log::AddFileSink(engine::Paths::UserDataDir() / "logs");
    // Outlives the world, so the cloud's last requests still find it.
    Korvel::EmbeddedBackend backend;
    engine::World world;
    engine::InstallStandardModules(world, kDesignSize);
    Korvel::Random::Seed(seed);
    // Bad content is reported now, with its file and field, rather than in the middle of a run.
    engine::AnimationLibrary::Instance().CheckAll();
    if (!Korvel::CheckContent().empty()) return 2;
    auto& eng = engine::Engine::Instance();
    auto& render = engine::RenderSystem::Instance();

    if (!headless) {
        common::Status window = tumbra::DisplayAvailable()
                                    ? render.UseWindow(kWindowWidth, kWindowHeight, "Tumbra")
                                    : common::Fail("no display");
        const std::string error = window ? std::string() : window.Error().message;
        if (window) {
            engine::Application::OnVideoStarted();
            eng.UseRealClock();
        } else if (offscreenFallback) {
            engine::Log::Warning(tumbra::DisplayAvailable()
                                     ? "No window could open (" + error + "); running headless"
                                     : "No display; running headless");
            headless = true;
        } else {
            if (!tumbra::DisplayAvailable())
                std::cerr
                    << "no display: run with --headless (add --screenshot-every S to see the screen as PNG "
                       "files)\n";
            else
                std::cerr << "Tumbra cannot open a window: " << error << "\n";
            return tumbra::kExitFailure;
        }
    }
    if (headless) {
        eng.UseSimulatedClock();
        if (shotEvery > 0) {
            if (auto offscreen = render.UseOffscreen(kWindowWidth, kWindowHeight); !offscreen) {
                std::cerr << "Tumbra cannot start the offscreen renderer: " << offscreen.Error().message
                          << "\n";
                return tumbra::kExitFailure;
            }
            render.DrawOnlySavedFrames(true);
        } else {
            render.UseNull({static_cast<float>(kWindowWidth), static_cast<float>(kWindowHeight)});
        }
        if (seconds < 0) seconds = 10;
    }
    if (shotEvery > 0) render.ScreenshotEvery(shotEvery, shotDir);
    if (!script.empty()) {
        if (auto loaded = engine::Input::LoadScript(script); !loaded) {
            std::cerr << "tumbra: " << loaded.Error().message << "\n";
            return tumbra::kExitBadInput;
        }
    }

    // Once the command line and the display have been checked: the game's own back end, unless
    // --backend or the settings name a shared one.
    Korvel::DeploySettings deploy = Korvel::DeploySettings::Load();
    if (common::Status chosen = Korvel::ChooseBackend(deploy, options.backend, engine::Paths::UserDataDir(), backend);
        !chosen) {
        std::cerr << "tumbra: " << chosen.Error().message << "\n";
        return tumbra::kExitFailure;
    }
    // A machine without sound runs silent; the output has said so.
    (void)engine::AudioOutput::Instance().Open(headless ? engine::AudioOutputKind::Null
                                                        : engine::AudioOutputKind::Auto);

    // The style showcase stands in until the game's scenes are registered.
    engine::SceneManager::Instance().CreateScene("Showcase");
    Korvel::Tumbra::BuildStyleShowcase();
    StartSound();
    AddClickSounds();
    StartCloudServices(deploy);
    eng.RecordFrameTimes(true);
    eng.RunFor(seconds);
    engine::Log::Info("Ran " + std::to_string(eng.FrameTimes().size()) + " frames" +
                      (shotEvery > 0
                           ? ", " + std::to_string(render.ScreenshotsWritten()) + " screenshots in " + shotDir
                           : std::string()));
    engine::AudioOutput::Instance().Close();
    render.Shutdown(); // closes the window and ends SDL; the world's objects go with the world
    return 0;
}
