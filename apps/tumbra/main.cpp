// The game's entry point: flags, then the engine loop.
#include <CLI/CLI.hpp>
#include <iostream>

#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"

int main(int argc, char** argv) {
    CLI::App app{"Tumbra - a one-touch arcade runner"};
    bool headless = false;
    double seconds = -1;
    unsigned seed = 0;
    std::string dataDir;
    app.add_flag("--headless", headless, "Run without a window (simulated clock)");
    app.add_option("--seconds", seconds, "Stop after this many seconds of game clock");
    app.add_option("--seed", seed, "Random seed for a deterministic run");
    app.add_option("--data-dir", dataDir, "User data folder (preferences, local back end, logs)");
    CLI11_PARSE(app, argc, argv);

    if (!dataDir.empty()) engine::Paths::SetUserDataDir(dataDir);
    auto& eng = engine::Engine::Instance();
    engine::SceneManager::Instance().CreateScene("Empty");
    if (!headless) {
        engine::Log::Warning("The window is not available in this build yet; running headless");
    }
    engine::Log::Info("Tumbra is running an empty scene (the game scenes are not built yet)");
    eng.UseSimulatedClock();
    eng.RunFor(seconds < 0 ? 1.0 : seconds);
    engine::Log::Info("Ran " + std::to_string(engine::Engine::Instance().FrameTimes().size()) + " frames");
    eng.Reset();
    return 0;
}
