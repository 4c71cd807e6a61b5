// One whole frame of the game scene in play (null renderer, fixed 1/60 s) with a given number of
// computer runners on the course; the autoplay bot keeps the local runner alive.
#include <benchmark/benchmark.h>

#include "bench/BenchWorld.h"

#include "cloud/GlobalDataManager.h"
#include "engine/log/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "flow/GameFlowManager.h"
#include "flow/InGameScene.h"
#include "runners/AutoPlayer.h"
#include "runners/PlayerManager.h"
#include "ui/TitlePopup.h"
#include "util/Random.h"

#include <filesystem>
#include <unistd.h>

namespace {

using namespace Korvel::Tumbra;

void BM_GameFrame_AI(benchmark::State& state) {
    const int runners = static_cast<int>(state.range(0));
    BenchWorld bench;
    auto& eng = engine::Engine::Instance();
    // The process id in the name keeps benchmarks running at the same time from sharing a
    // preferences file.
    const auto prefs =
        std::filesystem::temp_directory_path() / ("tumbra-bench-" + std::to_string(::getpid()) + ".json");
    engine::Preferences::Instance().Open(prefs);
    engine::GameObject::Create("Data").AddComponent<Korvel::GlobalDataManager>().SetIsShowTutorial(true);
    engine::RenderSystem::Instance().UseNull({1080, 1920});
    // A fixed seed, set before the scene is built, starts each run from the same random sequence.
    Korvel::Random::Seed(1);
    InGameScene scene = BuildInGameScene();
    engine::GameObject::Create("Bot").AddComponent<AutoPlayer>();
    // The scene gets 1.5 seconds to come up before Play is pressed through the button's own event,
    // and as long again before timing starts.
    eng.StepSeconds(1.5);
    scene.titlePopup->playButton->onClick.Invoke();
    eng.StepSeconds(1.5);
    int64_t frames = 0, topUps = 0;
    for (auto _ : state) {
        // Runners are lost as the game goes on, so the number is topped up before the frame, off
        // the clock. With an argument of 0 the test is never true and nothing is spawned here.
        if (scene.playerManager->GetAliveAICount() < runners) {
            state.PauseTiming();
            // Fever time or leaving the Start state ends the refill early, so some frames may run
            // with fewer runners than asked for. The two runner counters below help to judge how
            // far a result can be compared.
            while (scene.playerManager->GetAliveAICount() < runners &&
                   scene.flow->ItemType() != ItemType::FeverTime &&
                   scene.flow->GameState() == GameState::Start) {
                scene.playerManager->SpawnAI();
                ++topUps;
            }
            state.ResumeTiming();
        }
        eng.Step();
        ++frames;
    }
    state.counters["alive_at_end"] = scene.playerManager->GetAliveAICount();
    // For example, 30 spawns over 600 frames give 0.05; a run without frames reports 0 rather than
    // dividing by zero.
    state.counters["top_ups_per_frame"] =
        frames ? static_cast<double>(topUps) / static_cast<double>(frames) : 0;
    std::filesystem::remove(prefs);
}
BENCHMARK(BM_GameFrame_AI)->Arg(0)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
