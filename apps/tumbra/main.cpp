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
    if (const auto course = Korvel::Tumbra::LoadCheckedCourse(); !course) {
        engine::Log::Error(course.Error().message);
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

// What the steps of a session share: the options, what the display made of them, and the pieces
// the end of the session reads.
struct Session {
    Session(const tumbra::Options& o, std::chrono::steady_clock::time_point start)
        : options(o), processStart(start), headless(o.headless), seconds(o.seconds) {}

    const tumbra::Options& options;
    std::chrono::steady_clock::time_point processStart;
    bool headless = false;
    double seconds = 0;
    // The report lists the error lines of the whole session.
    std::unique_ptr<engine::LogCapture> capture;
    Korvel::DeploySettings deploy;
    Korvel::Tumbra::RunRecorder* recorder = nullptr;
    Korvel::Tumbra::RunKeeper* keeper = nullptr;
    engine::Ref<Korvel::Tumbra::TitlePopup> titlePopup;
    // Start-up time: from the process's start to the first frame with the title popup open.
    double startupMs = -1;
    std::chrono::steady_clock::time_point wallStart;
    double simStart = 0;
};

// A step that stops the session: the line for standard error and the exit code.
common::Error Stop(int code, std::string line) {
    return common::Fail(std::move(line), code);
}

// The installed content and its settings files, the log's name, file and capture, and the user's
// folder: what holds for every world of the process.
common::Status SetUpProcess(Session& session) {
    const tumbra::Options& options = session.options;
    engine::Log::SetConsoleLevel(options.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    common::Status usable = tumbra::UseInstalledContent();
    if (usable) usable = tumbra::CheckSettingsFiles();
    if (!usable) return Stop(tumbra::kExitBadInput, "tumbra: " + usable.Error().message);
    if (!options.reportFile.empty()) session.capture = std::make_unique<engine::LogCapture>();
    engine::Log::SetName("tumbra");
    engine::Paths::SetApplicationName("tumbra");
    engine::SetDeviceIdKey("org.tumbra.game/device-id/v1");
    if (!options.dataDir.empty()) engine::Paths::SetUserDataDir(options.dataDir);
    engine::Log::AddFileSink(engine::Paths::UserDataDir() / "logs");
    return {};
}

// The world of the session: its modules, its user folder, its seed, and content that passes the
// start-up checks.
common::Status SetUpWorld(Session& session, engine::World& world) {
    const tumbra::Options& options = session.options;
    engine::InstallStandardModules(world, kDesignSize);
    engine::Application::SetUserDataDir(engine::Paths::UserDataDir());
    // A window's sessions differ from one start to the next unless a seed is asked for; a headless
    // one repeats. Each run draws from a stream of its own, seeded from this one when it begins.
    const uint64_t sessionSeed = options.seedGiven || session.headless
                                     ? options.seed
                                     : (uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    Korvel::Random::Seed(static_cast<uint32_t>(sessionSeed));
    Korvel::Tumbra::RunTape::Current().SetSessionSeed(sessionSeed);
    if (!ContentIsSound())
        return Stop(tumbra::kExitBadInput,
                    "tumbra: the content has problems (listed above); the game cannot start");
    return {};
}

// A window, or headless: the simulated clock, with the offscreen painter when screenshots are asked
// for. A window that cannot open falls back to headless only when the options allow it.
common::Status OpenScreen(Session& session) {
    const tumbra::Options& options = session.options;
    auto& eng = engine::Engine::Instance();
    auto& render = engine::RenderSystem::Instance();
    if (!session.headless) {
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
            session.headless = true;
        } else if (!tumbra::DisplayAvailable()) {
            return Stop(tumbra::kExitFailure,
                        "no display: run with --headless (add --screenshot-every S to see the screen as PNG "
                        "files)");
        } else {
            return Stop(tumbra::kExitFailure, "Tumbra cannot open a window: " + error);
        }
    }
    if (session.headless) {
        eng.UseSimulatedClock();
        eng.SetSimulatedFrameTime(1.0 / options.drawFps);
        if (options.screenshotEvery > 0) {
            if (auto offscreen = render.UseOffscreen(kWindowWidth, kWindowHeight); !offscreen)
                return Stop(tumbra::kExitFailure,
                            "Tumbra cannot start the offscreen renderer: " + offscreen.Error().message);
            render.DrawOnlySavedFrames(true);
        } else {
            render.UseNull({static_cast<float>(kWindowWidth), static_cast<float>(kWindowHeight)});
        }
        if (session.seconds < 0) session.seconds = 10;
    }
    if (options.screenshotEvery > 0) render.ScreenshotEvery(options.screenshotEvery, options.screenshotDir);
    return {};
}

// The input script, the back end, the sound and the record file: what the session needs beyond its
// screen, each checked before the first scene.
#ifdef __EMSCRIPTEN__
common::Status ConnectSession(Session& session) {
#else
common::Status ConnectSession(Session& session, Korvel::EmbeddedBackend& backend) {
#endif
    const tumbra::Options& options = session.options;
    if (!options.script.empty()) {
        if (auto loaded = engine::Input::LoadScript(options.script); !loaded)
            return Stop(tumbra::kExitBadInput, "tumbra: " + loaded.Error().message);
    }
    // Once the command line and the display have been checked: the game's own back end, unless
    // --backend or the settings name a shared one.
    session.deploy = Korvel::DeploySettings::Load();
#ifdef __EMSCRIPTEN__
    if (common::Status chosen = tumbra::ChoosePageBackend(session.deploy, options.backend); !chosen)
#else
    if (common::Status chosen =
            Korvel::ChooseBackend(session.deploy, options.backend, engine::Paths::UserDataDir(), backend);
        !chosen)
#endif
        return Stop(tumbra::kExitFailure, "tumbra: " + chosen.Error().message);
    // A machine without sound runs silent; the output has said so.
    (void)engine::AudioOutput::Instance().Open(session.headless ? engine::AudioOutputKind::Null
                                                                : engine::AudioOutputKind::Auto);
    if (!options.recordFile.empty() && !std::ofstream(options.recordFile, std::ios::trunc))
        return Stop(tumbra::kExitBadInput, "tumbra: --record " + options.recordFile + " cannot be written");
    return {};
}

// The boot, login and game scenes, with the bot, the run keeper and the recorder the options ask for;
// the first scene is loaded.
void StartScenes(Session& session) {
    const tumbra::Options& options = session.options;
    Korvel::BootSettings boot;
    boot.deploy = session.deploy;
    auto addBot = [autoplay = options.autoplay, continues = options.continues, persona = options.persona] {
        if (!autoplay) return;
        auto& bot = engine::GameObject::Create("AutoPlayer").AddComponent<Korvel::Tumbra::AutoPlayer>();
        bot.continuesLeft = continues;
        bot.persona = persona;
    };
    // The bot answers the consent form of the login, then plays.
    boot.onLoginScene = addBot;
    boot.onInGameScene = [&session, addBot](Korvel::Tumbra::InGameScene& scene) {
        addBot();
        session.titlePopup = scene.titlePopup;
        session.keeper = &engine::GameObject::Create("RunKeeper").AddComponent<Korvel::Tumbra::RunKeeper>();
        session.keeper->recordFile = session.options.recordFile;
        session.keeper->keptFolder = engine::Paths::UserDataDir() / "runs";
        if (session.capture)
            session.recorder =
                &engine::GameObject::Create("RunRecorder").AddComponent<Korvel::Tumbra::RunRecorder>();
    };
    Korvel::RegisterBootScenes(boot);
    engine::SceneManager::Instance().LoadScene(Key::Scene::Load);
}

// The frame hooks of the session, kept by the caller while the world stands: the start-up time, and
// a headless frame's wait for answers.
std::vector<engine::FrameHook> WatchFrames(Session& session) {
    auto& eng = engine::Engine::Instance();
    std::vector<engine::FrameHook> hooks;
    hooks.push_back(eng.AddHook(engine::FramePhase::EndOfFrame, [&session] {
        if (session.startupMs >= 0 || !session.titlePopup || !session.titlePopup->IsOpen()) return;
        session.startupMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - session.processStart)
                .count();
    }));
    if (session.headless)
        hooks.push_back(eng.AddHook(engine::FramePhase::Input, [] {
            (void)engine::HttpClient::Instance().AwaitRequests(kHeadlessAnswerWaitSeconds);
        }));
    eng.RecordFrameTimes(true);
    session.wallStart = std::chrono::steady_clock::now();
    session.simStart = engine::Time::unscaledTime();
    return hooks;
}

// The session's end: the run on the course is kept as it stands, and the report written when one is
// asked for.
int FinishSession(Session& session) {
    auto& eng = engine::Engine::Instance();
    auto& render = engine::RenderSystem::Instance();
    if (session.keeper) session.keeper->FinishSession();
    Korvel::Tumbra::SessionFigures figures;
    figures.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - session.wallStart).count();
    figures.simSeconds = engine::Time::unscaledTime() - session.simStart;
    figures.frameSeconds = eng.FrameTimes();
    figures.frames = static_cast<long>(figures.frameSeconds.size());
    figures.startupMs = session.startupMs;
    figures.backend = session.deploy.Backend();
    if (Korvel::GlobalFirebaseManager* cloud = Korvel::GlobalManagerTable::FirebaseManager())
        if (Korvel::FirebaseManager_Auth* auth = cloud->Auth())
            figures.uid = auth->GetCurrentUserId().value_or("");
    const double shotEvery = session.options.screenshotEvery;
    engine::Log::Info("Ran " + std::to_string(figures.frames) + " frames" +
                      (shotEvery > 0 ? ", " + std::to_string(render.ScreenshotsWritten()) +
                                           " screenshots in " + session.options.screenshotDir
                                     : std::string()));
    if (!session.capture) return tumbra::kExitOk;
    const nlohmann::json report = Korvel::Tumbra::MakeReport(
        figures, session.recorder, Korvel::Tumbra::ErrorLines(session.capture->Lines()));
    std::string error;
    if (!Korvel::Tumbra::WriteReport(session.options.reportFile, report, error)) {
        std::cerr << "tumbra: " << error << "\n";
        return tumbra::kExitFailure;
    }
    return tumbra::kExitOk;
}

// The exit code of a step that stopped the session, after its line.
int Stopped(const common::Error& error) {
    std::cerr << error.message << "\n";
    return error.code;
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
    Session session(std::get<tumbra::Options>(parsed), processStart);
    if (common::Status ready = SetUpProcess(session); !ready) return Stopped(ready.Error());
    if (!session.options.replayFile.empty()) return Replay(session.options);
#ifndef __EMSCRIPTEN__
    // Outlives the world, so the cloud's last requests still find it.
    Korvel::EmbeddedBackend backend;
#endif
    engine::World world;
    if (common::Status ready = SetUpWorld(session, world); !ready) return Stopped(ready.Error());
    // Every way out closes the sound and the window (ending SDL) while the world still stands, as
    // the normal end does: an open window's resources outliving the render module would abort.
    struct Teardown {
        ~Teardown() {
            engine::AudioOutput::Instance().Close();
            engine::RenderSystem::Instance().Shutdown();
        }
    } teardown;
    common::Status ready = OpenScreen(session);
#ifdef __EMSCRIPTEN__
    if (ready) ready = ConnectSession(session);
#else
    if (ready) ready = ConnectSession(session, backend);
#endif
    if (!ready) return Stopped(ready.Error());
    StartScenes(session);
    const std::vector<engine::FrameHook> hooks = WatchFrames(session);
#ifdef __EMSCRIPTEN__
    tumbra::RunInPage(engine::Engine::Instance(), session.options, session.seconds,
                      [&session] { return FinishSession(session); });
#else
    engine::Engine::Instance().RunFor(session.seconds);
    return FinishSession(session); // the teardown closes the window; the world's objects go with the world
#endif
}
