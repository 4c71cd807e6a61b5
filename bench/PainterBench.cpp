// One frame painted by the software renderer, the game's own frames: a run in play (course, runners,
// the score display) and the result popup over the course once the runner has died. Only the
// painting is timed: the clock stands still, so every iteration paints the same frame.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchGame.h"
#include "bench/BenchWorld.h"
#include "bot/AutoPlayer.h"
#include "core/Const.h"
#include "core/EventType.h"
#include "core/GlobalEventManager.h"
#include "core/ManagerTable.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "flow/GameFlowManager.h"
#include "flow/InGameScene.h"
#include "ui/ResultPopup.h"
#include "ui/TitlePopup.h"

namespace {

using namespace Korvel::Tumbra;

enum class Frame { Run, Result };

void PaintFrame(benchmark::State& state, Frame frame) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    BenchWorld bench;
    auto& eng = engine::Engine::Instance();
    BenchPlayer player("paint");
    auto& render = engine::RenderSystem::Instance();
    if (auto opened = render.UseOffscreen(width, height); !opened) {
        state.SkipWithError(opened.Error().message.c_str());
        return;
    }
    // The frames on the way to the one measured are not drawn.
    render.DrawOnlySavedFrames(true);
    std::optional<InGameScene> built = BuildBenchScene(state);
    if (!built) return;
    InGameScene& scene = *built;
    eng.StepSeconds(1.5);
    scene.titlePopup->playButton->onClick.Invoke();
    if (frame == Frame::Run) {
        engine::GameObject::Create("Bot").AddComponent<AutoPlayer>();
        eng.StepSeconds(12);
    } else {
        eng.StepSeconds(2);
        ManagerTable::EventManager()->PostNotification(EventType::DeadPlayer, nullptr,
                                                       DeadPlayerData{Const::PlayerId});
        eng.StepSeconds(GameFlowManager::ResultDelay + 1.5);
        if (!scene.resultPopup->IsOpen()) {
            state.SkipWithError("the result popup did not open");
            return;
        }
    }
    render.DrawOnlySavedFrames(false);
    render.RenderFrame(); // the texts' first drawing makes their textures
    for (auto _ : state)
        render.RenderFrame();
}

void BM_PaintRunFrame(benchmark::State& state) {
    PaintFrame(state, Frame::Run);
}
void BM_PaintResultFrame(benchmark::State& state) {
    PaintFrame(state, Frame::Result);
}
BENCHMARK(BM_PaintRunFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintResultFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

} // namespace
