// The event bus and the nickname check at their game sizes.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchWorld.h"
#include "core/GlobalEventManager.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "util/Helper.h"

namespace {

struct Counter {
    int64_t received = 0;
    void OnEvent(Korvel::Tumbra::EventType, engine::Component*, Korvel::EventPayload param) {
        if (auto* d = param.As<Korvel::Tumbra::DeadPlayerData>()) received += d->id;
    }
};

void BM_PostEvent_10Listeners(benchmark::State& state) {
    BenchWorld world;
    auto& bus = engine::GameObject::Create("Bus").AddComponent<Korvel::GlobalEventManager>();
    Counter counters[10];
    for (auto& c : counters)
        bus.AddListener(Korvel::Tumbra::EventType::DeadPlayer, Korvel::OnEvent::Bind<&Counter::OnEvent>(&c));
    Korvel::Tumbra::DeadPlayerData data{1};
    for (auto _ : state) {
        bus.PostNotification(Korvel::Tumbra::EventType::DeadPlayer, nullptr, data);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(counters[9].received);
}
BENCHMARK(BM_PostEvent_10Listeners);

void BM_IsIllegalChar_3651(benchmark::State& state) {
    engine::Log::SetConsole(false);
    if (Korvel::Helper::illegalCharFilter().size() != 3651) {
        state.SkipWithError("the shipped forbidden-word list is not loaded");
        return;
    }
    // A clean name of 12 characters: the worst case, every position is looked at.
    const std::string name = "달리는Runner_42";
    for (auto _ : state)
        benchmark::DoNotOptimize(Korvel::Helper::IsIllegalChar(name));
}
BENCHMARK(BM_IsIllegalChar_3651);

} // namespace
