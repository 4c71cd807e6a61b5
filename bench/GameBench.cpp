// One whole frame of the game scene in play (null renderer, fixed 1/60 s) with exactly the given
// number of computer runners on the course; the autoplay bot keeps the local runner alive.
#include <benchmark/benchmark.h>

#include "bench/BenchGame.h"
#include "bench/BenchWorld.h"

#include "bot/AutoPlayer.h"
#include "core/GameConfigData.h"
#include "course/MapManager.h"
#include "engine/log/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "flow/GameFlowManager.h"
#include "flow/InGameScene.h"
#include "runners/PlayerManager.h"
#include "ui/TitlePopup.h"
#include "util/FieldJson.h"

#include <string>

namespace {

using namespace Korvel::Tumbra;

// The shipped rules without the run's own computer runners and without items (a fever clears the
// course of runners), so the benchmark alone decides how many run; false when they do not read.
bool RulesWithoutOwnRunners(GameConfigData& out) {
    const GameConfigData* shipped = GameConfigData::Instance();
    if (!shipped) return false;
    nlohmann::json rules = Korvel::ToJson(*shipped);
    rules["AICount"] = 0;
    rules["AiCountByRound"] = 0;
    rules["itemSpawnPercent"] = -1;
    Korvel::FieldReader reader;
    reader.Read(rules, "", out);
    return reader.Ok();
}

void BM_GameFrame_AI(benchmark::State& state) {
    const int runners = static_cast<int>(state.range(0));
    GameConfigData rules; // outlives the scene that reads it
    BenchWorld bench;
    auto& eng = engine::Engine::Instance();
    if (!RulesWithoutOwnRunners(rules)) {
        state.SkipWithError("the shipped game rules do not read");
        return;
    }
    BenchPlayer player("frame");
    engine::RenderSystem::Instance().UseNull({1080, 1920});
    std::optional<InGameScene> built = BuildBenchScene(state);
    if (!built) return;
    InGameScene& scene = *built;
    scene.flow->gameConfigData = &rules;
    scene.map->gameConfigData = &rules;
    engine::GameObject::Create("Bot").AddComponent<AutoPlayer>();
    eng.StepSeconds(1.5);
    scene.titlePopup->playButton->onClick.Invoke();
    eng.StepSeconds(1.5);
    int64_t frames = 0, topUps = 0;
    for (auto _ : state) {
        if (scene.playerManager->GetAliveAICount() < runners) {
            state.PauseTiming();
            while (scene.playerManager->GetAliveAICount() < runners &&
                   scene.flow->GameState() == GameState::Start) {
                scene.playerManager->SpawnAI();
                ++topUps;
            }
            state.ResumeTiming();
        }
        if (const int alive = scene.playerManager->GetAliveAICount(); alive != runners) {
            const std::string why =
                std::to_string(alive) + " computer runners on the course, not " + std::to_string(runners) +
                (scene.flow->GameState() == GameState::Start ? "" : " (the run has ended)");
            state.SkipWithError(why.c_str());
            break;
        }
        eng.Step();
        ++frames;
    }
    state.counters["alive_at_end"] = scene.playerManager->GetAliveAICount();
    state.counters["top_ups_per_frame"] =
        frames ? static_cast<double>(topUps) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_GameFrame_AI)->Arg(0)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
