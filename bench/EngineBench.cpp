// The engine core's frame costs: resuming many waiting tasks and running many live tweens.
#include <benchmark/benchmark.h>

#include "bench/BenchWorld.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/task/Task.h"
#include "engine/tween/Tween.h"

namespace {

engine::Task<void> FrameLooper(const bool& stop) {
    while (!stop)
        co_await engine::NextFrame();
}

// One frame with 10,000 tasks each waiting one frame.
void BM_TasksResume_10k(benchmark::State& state) {
    BenchWorld world;
    auto& eng = engine::Engine::Instance();
    bool stop = false;
    for (int i = 0; i < 10000; ++i)
        FrameLooper(stop).Forget();
    for (auto _ : state)
        eng.Step();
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
    for (auto _ : state)
        eng.Step();
    benchmark::DoNotOptimize(values.data());
}
BENCHMARK(BM_Tweens_1k)->Unit(benchmark::kMicrosecond);

// A component with every hook the frame loop runs, so destroying it walks the full path.
class Busy : public engine::Component {
public:
    void Update() override { ++frames; }
    int frames = 0;
};

// Destroying every object of a scene in one frame (a level torn down): N objects, each with two
// components, half of them with a child. The cost per object must not grow with N.
void BM_DestroyAll(benchmark::State& state) {
    BenchWorld world;
    auto& eng = engine::Engine::Instance();
    const int n = static_cast<int>(state.range(0));
    std::vector<engine::GameObject*> objects;
    objects.reserve(static_cast<size_t>(n));
    for (auto _ : state) {
        state.PauseTiming();
        objects.clear();
        for (int i = 0; i < n; ++i) {
            auto& go = engine::GameObject::Create("thing");
            go.AddComponent<Busy>();
            go.AddComponent<Busy>();
            if (i % 2 == 0) engine::GameObject::Create("part", &go.transform()).AddComponent<Busy>();
            objects.push_back(&go);
        }
        eng.Step();
        state.ResumeTiming();
        for (engine::GameObject* go : objects)
            engine::Destroy(go);
        eng.Step();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
// A frame of the same objects with nothing destroyed: the yardstick for what memory alone costs as N
// grows (16k objects no longer fit the caches).
void BM_FrameOf(benchmark::State& state) {
    BenchWorld world;
    auto& eng = engine::Engine::Instance();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto& go = engine::GameObject::Create("thing");
        go.AddComponent<Busy>();
        go.AddComponent<Busy>();
        if (i % 2 == 0) engine::GameObject::Create("part", &go.transform()).AddComponent<Busy>();
    }
    eng.Step();
    for (auto _ : state)
        eng.Step();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameOf)->Arg(1000)->Arg(16000);
BENCHMARK(BM_DestroyAll)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
