// Sliding a ground's stage in on the simulated clock: the cost of a frame while its cells move.
#include <benchmark/benchmark.h>

#include "bench/BenchWorld.h"
#include "core/GlobalEventManager.h"
#include "course/CourseBuilder.h"
#include "course/Ground.h"
#include "course/MapManager.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace {

using namespace Korvel::Tumbra;

// True once each cell is active and exactly at x = 0, y = 0; z is not looked at. The comparison
// has no tolerance, so a cell a hair away still counts as moving.
bool AllCellsInPlace(const GroundStage& stage) {
    for (auto& row : stage.GroundDepthList())
        for (auto& cell : row->CellList()) {
            auto p = cell->transform().localPosition();
            if (!cell->gameObject().activeSelf() || p.x != 0 || p.y != 0) return false;
        }
    return true;
}

// Each iteration is one engine step during a slide. When the cells have arrived, the stage is
// hidden and shown again with the timer paused, so the next iterations again measure moving cells.
void BM_ShowNextGround(benchmark::State& state) {
    BenchWorld world;
    auto& eng = engine::Engine::Instance();
    engine::GameObject::Create("Bus").AddComponent<Korvel::GlobalEventManager>();
    common::Result<BuiltCourse> built = BuildCourseFromContent();
    if (!built) {
        state.SkipWithError(built.Error().message.c_str());
        return;
    }
    BuiltCourse course = *built;
    MapManager& map = *course.mapManager;
    map.ShowFirstMap();
    eng.StepFrames(2);
    Ground& ground = *map.GetGround(DirectionType::Up);
    const size_t objects = engine::SceneManager::Instance().ObjectCount();
    int64_t frames = 0, shows = 0;
    GroundStage* stage = nullptr;
    for (auto _ : state) {
        // No stage is known on the first pass, so it goes straight to Show without hiding. This
        // check runs with the timer on and is part of the measured time.
        if (!stage || AllCellsInPlace(*stage)) {
            state.PauseTiming();
            if (stage) {
                // Hiding may need further frames, so the engine is stepped until no stage is
                // active before Show is called again.
                ground.Hide(map.hideCellPosX, map.hideCellPosY, 0, false);
                while (ground.IsActiveStage())
                    eng.Step();
            }
            ground.Show(map.showAnimationDuration, map.showCellPosX, map.showCellPosY, ItemType::None,
                        MapType::OneLine, true);
            // Fetched anew after each Show, so the arrival check looks at the stage now selected.
            stage = ground.SelectedGroundStage();
            ++shows;
            state.ResumeTiming();
        }
        eng.Step();
        ++frames;
    }
    state.counters["rows"] = static_cast<double>(stage ? stage->GroundDepthList().size() : 0);
    // 90 timed frames over 3 shows give 30; with no shows it reports 0 instead of dividing by
    // zero.
    state.counters["frames_per_show"] = shows ? static_cast<double>(frames) / static_cast<double>(shows) : 0;
    state.counters["objects_created"] =
        static_cast<double>(engine::SceneManager::Instance().ObjectCount()) - static_cast<double>(objects);
}
BENCHMARK(BM_ShowNextGround)->Unit(benchmark::kMicrosecond);

} // namespace
