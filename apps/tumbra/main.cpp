// The game's entry point: flags, then the engine loop.
#include <CLI/CLI.hpp>
#include <iostream>

#include "audio/GlobalSoundManager.h"
#include "audio/KeySound.h"
#include "audio/SoundResourceTable.h"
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
#include "engine/ui/StyleShowcase.h"
#include "engine/world/StandardModules.h"
#include "engine/world/World.h"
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

// The portrait window of a phone-sized screen; headless screenshots use the same size.
constexpr int kWindowWidth = 540;
constexpr int kWindowHeight = 960;
// Every screen of the game is laid out for this portrait design.
constexpr engine::Vec2 kDesignSize{1080, 1920};
} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Tumbra - a one-touch arcade runner"};
    bool headless = false;
    bool offscreenFallback = false;
    double seconds = -1;
    unsigned seed = 0;
    double shotEvery = 0;
    std::string dataDir, shotDir = "shots", script;
    app.add_flag("--headless", headless, "Run without a window (simulated clock)");
    app.add_option("--seconds", seconds, "Stop after this many seconds of game clock (headless default: 10)");
    app.add_option("--seed", seed, "Random seed for a deterministic run");
    app.add_option("--data-dir", dataDir, "User data folder (preferences, local back end, logs)");
    app.add_option("--screenshot-every", shotEvery, "Save a numbered PNG of the screen every S seconds")
        ->check(CLI::PositiveNumber);
    app.add_option("--screenshot-dir", shotDir, "Folder for the screenshots (default: shots)");
    app.add_option("--script", script,
                   "Tap script (JSON: {\"taps\": [1.5, {\"time\": 3, \"x\": 270, \"y\": 480}]})");
    app.add_flag("--offscreen-fallback", offscreenFallback,
                 "When no window can open, run headless instead of stopping");
    CLI11_PARSE(app, argc, argv);

    engine::Log::SetName("tumbra");
    engine::Paths::SetApplicationName("tumbra");
    engine::SetDeviceIdKey("org.tumbra.game/device-id/v1");
    if (!dataDir.empty()) engine::Paths::SetUserDataDir(dataDir);
    engine::Application::SetUserDataDir(engine::Paths::UserDataDir());
    engine::Log::AddFileSink(engine::Paths::UserDataDir() / "logs");
    engine::World world;
    engine::InstallStandardModules(world, kDesignSize);
    Korvel::Random::Seed(seed);
    // Bad content is reported now, with its file and field, rather than in the middle of a run.
    engine::AnimationLibrary::Instance().CheckAll();
    auto& eng = engine::Engine::Instance();
    auto& render = engine::RenderSystem::Instance();

    if (!headless) {
        std::string error;
        if (render.UseWindow(kWindowWidth, kWindowHeight, "Tumbra", error)) {
            engine::Application::OnVideoStarted();
            eng.UseRealClock();
        } else if (offscreenFallback) {
            engine::Log::Warning("No window could open (" + error + "); running headless");
            headless = true;
        } else {
            std::cerr << "Tumbra cannot open a window: " << error << "\n"
                      << "Is a display available? To run without one, use --headless "
                         "(with --screenshot-every S to see the screen as PNG files).\n";
            return 2;
        }
    }
    if (headless) {
        eng.UseSimulatedClock();
        if (shotEvery > 0) {
            std::string error;
            if (!render.UseOffscreen(kWindowWidth, kWindowHeight, error)) {
                std::cerr << "Tumbra cannot start the offscreen renderer: " << error << "\n";
                return 2;
            }
        } else {
            render.UseNull({static_cast<float>(kWindowWidth), static_cast<float>(kWindowHeight)});
        }
        if (seconds < 0) seconds = 10;
    }
    if (shotEvery > 0) render.ScreenshotEvery(shotEvery, shotDir);
    if (!script.empty()) {
        std::string error;
        if (!engine::Input::LoadScript(script, error)) {
            std::cerr << "Tumbra: " << error << "\n";
            return 2;
        }
    }

    engine::AudioOutput::Instance().Open(headless ? engine::AudioOutputKind::Null : engine::AudioOutputKind::Auto);

    // The style showcase stands in until the game's scenes are registered.
    engine::SceneManager::Instance().CreateScene("Showcase");
    engine::BuildStyleShowcase();
    StartSound();
    AddClickSounds();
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
