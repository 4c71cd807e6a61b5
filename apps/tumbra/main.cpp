// The game's entry point: flags, the start-up checks of the content, then the boot, login and game
// scenes in the engine loop, and the report of the session when one is asked for.
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <stdexcept>

#include "Options.h"

#include "boot/BootScenes.h"
#include "boot/KeyScene.h"
#ifdef __EMSCRIPTEN__
#include "WebPage.h"
#else
#include "EmbeddedBackend.h"
#endif
#include "bot/AutoPlayer.h"
#include "cloud/FirebaseManager_Auth.h"
#include "cloud/GlobalFirebaseManager.h"
#include "core/ContentCheck.h"
#include "core/GlobalManagerTable.h"
#include "core/RunTape.h"
#include "course/CourseBuilder.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/app/Application.h"
#include "engine/app/DeviceId.h"
#include "engine/audio/AudioOutput.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/render/RenderSystem.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/world/StandardModules.h"
#include "engine/world/World.h"
#include "flow/InGameScene.h"
#include "flow/RunKeeper.h"
#include "flow/RunRecorder.h"
#include "flow/RunReplay.h"
#include "flow/RunReport.h"
#include "runners/RunnerTemplateCheck.h"
#include "ui/TitlePopup.h"
#include "util/DeploySettings.h"
#include "util/Random.h"

namespace {

// The portrait window of a phone-sized screen; headless screenshots use the same size.
constexpr int kWindowWidth = 540;
constexpr int kWindowHeight = 960;
// Every screen of the game is laid out for this portrait design.
constexpr engine::Vec2 kDesignSize{1080, 1920};

// Wall time a headless frame waits for the answers of the requests in flight. A working back end
// answers well within it even on a loaded machine, so a headless session takes the same frames
// whatever the machine's speed; a back end that does not answer costs its requests' own time limit.
constexpr double kHeadlessAnswerWaitSeconds = 5;

// Bad content is reported now, with its file and field, rather than in the middle of a run.
bool ContentIsSound() {
    bool sound = engine::AnimationLibrary::Instance().CheckAll().empty();
    sound = Korvel::CheckContent().empty() && sound;
    sound = Korvel::Tumbra::CheckRunnerTemplates().empty() && sound;
    try {
        Korvel::Tumbra::LoadCheckedCourse();
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        sound = false;
    }
    return sound;
}

// --replay: each run of the file in a fresh world of its own, checked against its record.
int Replay(const tumbra::Options& options) {
    {
        // The content is checked once, as a start would, before any replay builds on it.
        engine::World check;
        engine::World::Scope current(check);
        engine::InstallStandardModules(check, kDesignSize);
        if (!ContentIsSound()) {
            std::cerr << "tumbra: the content has problems (listed above); nothing can be replayed\n";
            return tumbra::kExitBadInput;
        }
    }
    auto records = Korvel::Tumbra::ReadRunRecords(options.replayFile);
    if (!records) {
        std::cerr << "tumbra: --replay " << records.Error().message << "\n";
        return tumbra::kExitBadInput;
    }
    for (size_t i = 0; i < records->size(); ++i)
        if (common::Status playable = (*records)[i].CheckPlayableHere(); !playable) {
            std::cerr << "tumbra: --replay " << options.replayFile << ": run " << i + 1 << ": "
                      << playable.Error().message << "\n";
            return tumbra::kExitBadInput;
        }
    Korvel::Tumbra::ReplayOptions replayOptions;
    replayOptions.drawFps = options.drawFps;
    std::vector<Korvel::Tumbra::Replayed> replays;
    int code = tumbra::kExitOk;
    for (size_t i = 0; i < records->size(); ++i) {
        auto replayed = Korvel::Tumbra::ReplayRun((*records)[i], replayOptions);
        if (!replayed) {
            std::cerr << "tumbra: run " << i + 1 << " cannot be replayed: " << replayed.Error().message
                      << "\n";
            return tumbra::kExitFailure;
        }
        if (const std::string differences = replayed->Differences((*records)[i]); !differences.empty()) {
            std::cerr << "tumbra: run " << i + 1 << " of " << options.replayFile
                      << " replays to another result than its record: " << differences << "\n";
            code = tumbra::kExitFailure;
        }
        replays.push_back(std::move(*replayed));
    }
    if (code == tumbra::kExitOk)
        std::cout << "Replayed " << replays.size() << (replays.size() == 1 ? " run" : " runs")
                  << ": each gave its recorded result\n";
    if (!options.reportFile.empty()) {
        std::string error;
        if (!Korvel::Tumbra::WriteReport(options.reportFile,
                                         Korvel::Tumbra::MakeReplayReport(*records, replays), error)) {
            std::cerr << "tumbra: " << error << "\n";
            return tumbra::kExitFailure;
        }
    }
    return code;
}

} // namespace

int main(int argc, char** argv) {
    const auto processStart = std::chrono::steady_clock::now();
    auto parsed = tumbra::ParseOptions(argc, argv);
    if (auto* stop = std::get_if<tumbra::OptionsExit>(&parsed)) {
        (stop->code == tumbra::kExitOk ? std::cout : std::cerr)
            << (stop->code ? "tumbra: " : "") << stop->text << "\n";
        return stop->code;
    }
    const tumbra::Options& options = std::get<tumbra::Options>(parsed);
    engine::Log::SetConsoleLevel(options.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    common::Status usable = tumbra::UseInstalledContent();
    if (usable) usable = tumbra::CheckSettingsFiles();
    if (!usable) {
        std::cerr << "tumbra: " << usable.Error().message << "\n";
        return tumbra::kExitBadInput;
    }
    bool headless = options.headless;
    double seconds = options.seconds;
    const double shotEvery = options.screenshotEvery;
    const std::string &dataDir = options.dataDir, &shotDir = options.screenshotDir, &script = options.script;

    // The report lists the error lines of the whole session.
    std::unique_ptr<engine::LogCapture> capture;
    if (!options.reportFile.empty()) capture = std::make_unique<engine::LogCapture>();
    engine::Log::SetName("tumbra");
    engine::Paths::SetApplicationName("tumbra");
    engine::SetDeviceIdKey("org.tumbra.game/device-id/v1");
    if (!dataDir.empty()) engine::Paths::SetUserDataDir(dataDir);
    engine::Application::SetUserDataDir(engine::Paths::UserDataDir());
    engine::Log::AddFileSink(engine::Paths::UserDataDir() / "logs");
    if (!options.replayFile.empty()) return Replay(options);
#ifndef __EMSCRIPTEN__
    // Outlives the world, so the cloud's last requests still find it.
    Korvel::EmbeddedBackend backend;
#endif
    engine::World world;
    engine::InstallStandardModules(world, kDesignSize);
    // A window's sessions differ from one start to the next unless a seed is asked for; a headless
    // one repeats. Each run draws from a stream of its own, seeded from this one when it begins.
    const uint64_t sessionSeed = options.seedGiven || headless
                                     ? options.seed
                                     : (uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    Korvel::Random::Seed(static_cast<uint32_t>(sessionSeed));
    Korvel::Tumbra::RunTape::Current().SetSessionSeed(sessionSeed);
    if (!ContentIsSound()) {
        std::cerr << "tumbra: the content has problems (listed above); the game cannot start\n";
        return tumbra::kExitBadInput;
    }
    auto& eng = engine::Engine::Instance();
    auto& render = engine::RenderSystem::Instance();
    // Every way out closes the sound and the window (ending SDL) while the world still stands, as
    // the normal end does: an open window's resources outliving the render module would abort.
    struct Teardown {
        engine::RenderSystem& render;
        ~Teardown() {
            engine::AudioOutput::Instance().Close();
            render.Shutdown();
        }
    } teardown{render};

    if (!headless) {
        common::Status window = tumbra::DisplayAvailable()
                                    ? render.UseWindow(kWindowWidth, kWindowHeight, "Tumbra")
                                    : common::Fail("no display");
        const std::string error = window ? std::string() : window.Error().message;
        if (window) {
            engine::Application::OnVideoStarted();
            eng.UseRealClock();
        } else if (options.offscreenFallback) {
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
        eng.SetSimulatedFrameTime(1.0 / options.drawFps);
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
#ifdef __EMSCRIPTEN__
    if (common::Status chosen = tumbra::ChoosePageBackend(deploy, options.backend); !chosen) {
#else
    if (common::Status chosen =
            Korvel::ChooseBackend(deploy, options.backend, engine::Paths::UserDataDir(), backend);
        !chosen) {
#endif
        std::cerr << "tumbra: " << chosen.Error().message << "\n";
        return tumbra::kExitFailure;
    }
    // A machine without sound runs silent; the output has said so.
    (void)engine::AudioOutput::Instance().Open(headless ? engine::AudioOutputKind::Null
                                                        : engine::AudioOutputKind::Auto);

    if (!options.recordFile.empty() && !std::ofstream(options.recordFile, std::ios::trunc)) {
        std::cerr << "tumbra: --record " << options.recordFile << " cannot be written\n";
        return tumbra::kExitBadInput;
    }
    Korvel::Tumbra::RunRecorder* recorder = nullptr;
    Korvel::Tumbra::RunKeeper* keeper = nullptr;
    engine::Ref<Korvel::Tumbra::TitlePopup> titlePopup;
    Korvel::BootSettings boot;
    boot.deploy = deploy;
    const int continues = options.continues;
    auto addBot = [autoplay = options.autoplay, continues, persona = options.persona] {
        if (!autoplay) return;
        auto& bot = engine::GameObject::Create("AutoPlayer").AddComponent<Korvel::Tumbra::AutoPlayer>();
        bot.continuesLeft = continues;
        bot.persona = persona;
    };
    // The bot answers the consent form of the login, then plays.
    boot.onLoginScene = addBot;
    boot.onInGameScene = [&](Korvel::Tumbra::InGameScene& scene) {
        addBot();
        titlePopup = scene.titlePopup;
        keeper = &engine::GameObject::Create("RunKeeper").AddComponent<Korvel::Tumbra::RunKeeper>();
        keeper->recordFile = options.recordFile;
        keeper->keptFolder = engine::Paths::UserDataDir() / "runs";
        if (capture)
            recorder = &engine::GameObject::Create("RunRecorder").AddComponent<Korvel::Tumbra::RunRecorder>();
    };
    Korvel::RegisterBootScenes(boot);
    engine::SceneManager::Instance().LoadScene(Key::Scene::Load);

    // Start-up time: from the process's start to the first frame with the title popup open.
    double startupMs = -1;
    engine::FrameHook startupWatch = eng.AddHook(engine::FramePhase::EndOfFrame, [&] {
        if (startupMs >= 0 || !titlePopup || !titlePopup->IsOpen()) return;
        startupMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart)
                        .count();
    });
    engine::FrameHook answerWait;
    if (headless)
        answerWait = eng.AddHook(engine::FramePhase::Input, [] {
            (void)engine::HttpClient::Instance().AwaitRequests(kHeadlessAnswerWaitSeconds);
        });
    eng.RecordFrameTimes(true);
    const auto wallStart = std::chrono::steady_clock::now();
    const double simStart = engine::Time::unscaledTime();
    // The session's end: the run on the course is kept, and the report written when one is asked for.
    auto finish = [&]() -> int {
        // The run on the course when the session ends is kept as it stands.
        if (keeper) keeper->FinishSession();
        Korvel::Tumbra::SessionFigures figures;
        figures.wallSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        figures.simSeconds = engine::Time::unscaledTime() - simStart;
        figures.frameSeconds = eng.FrameTimes();
        figures.frames = static_cast<long>(figures.frameSeconds.size());
        figures.startupMs = startupMs;
        figures.backend = deploy.Backend();
        if (Korvel::GlobalFirebaseManager* cloud = Korvel::GlobalManagerTable::FirebaseManager())
            if (Korvel::FirebaseManager_Auth* auth = cloud->Auth())
                figures.uid = auth->GetCurrentUserId().value_or("");
        engine::Log::Info(
            "Ran " + std::to_string(figures.frames) + " frames" +
            (shotEvery > 0 ? ", " + std::to_string(render.ScreenshotsWritten()) + " screenshots in " + shotDir
                           : std::string()));
        int code = tumbra::kExitOk;
        if (capture) {
            const nlohmann::json report =
                Korvel::Tumbra::MakeReport(figures, recorder, Korvel::Tumbra::ErrorLines(capture->Lines()));
            std::string error;
            if (!Korvel::Tumbra::WriteReport(options.reportFile, report, error)) {
                std::cerr << "tumbra: " << error << "\n";
                code = tumbra::kExitFailure;
            }
        }
        return code;
    };
#ifdef __EMSCRIPTEN__
    tumbra::RunInPage(eng, options, seconds, finish);
#else
    eng.RunFor(seconds);
    return finish(); // the teardown closes the window; the world's objects go with the world
#endif
}
