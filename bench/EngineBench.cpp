// The engine core's frame costs: resuming many waiting tasks and running many live tweens.
#include <benchmark/benchmark.h>

#include "bench/BenchWorld.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/task/Task.h"
#include "engine/tween/Tween.h"

namespace {

engine::Task<void> FrameLooper(const bool& stop) {
    while (!stop) co_await engine::NextFrame();
}

// One frame with 10,000 tasks each waiting one frame.
void BM_TasksResume_10k(benchmark::State& state) {
    BenchWorld world;
    auto& eng = engine::Engine::Instance();
    bool stop = false;
    for (int i = 0; i < 10000; ++i) FrameLooper(stop).Forget();
    for (auto _ : state) eng.Step();
    stop = true;
    eng.Step();
}
BENCHMARK(BM_TasksResume_10k)->Unit(benchmark::kMicrosecond);

// One frame with 1,000 live tweens.
void BM_Tweens_1k(benchmark::State& state) {
    BenchWorld world;
    auto& eng = engine::Engine::Instance();
    std::vector<float> values(1000, 0.0f);
    for (auto& v : values)
        engine::Tweens::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 1e9f).SetLoops(-1);
    for (auto _ : state) eng.Step();
    benchmark::DoNotOptimize(values.data());
}
BENCHMARK(BM_Tweens_1k)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
