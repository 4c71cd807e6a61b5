// The event bus and the nickname check at their game sizes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchWorld.h"
#include "core/GlobalEventManager.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "util/Helper.h"
#include "util/Utils.h"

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
    std::vector<Korvel::Subscription> subscriptions;
    for (auto& c : counters)
        subscriptions.push_back(bus.AddListener(Korvel::Tumbra::EventType::DeadPlayer,
                                                [&c](Korvel::Tumbra::EventType e, engine::Component* s,
                                                     Korvel::EventPayload p) { c.OnEvent(e, s, p); }));
    Korvel::Tumbra::DeadPlayerData data{1};
    for (auto _ : state) {
        bus.PostNotification(Korvel::Tumbra::EventType::DeadPlayer, nullptr, data);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(counters[9].received);
}
BENCHMARK(BM_PostEvent_10Listeners);

void BM_IsIllegalChar_3651(benchmark::State& state) {
    BenchWorld world; // whose content holds the list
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

// One categorised line at its full cost (settings lookup, category walk, text) into the engine log,
// with the console off; with the settings asset and without it, which must cost the same.
void MakeLogLines(benchmark::State& state, const std::filesystem::path& contentRoot) {
    BenchWorld world; // whose content holds the settings, or not
    engine::Resources::SetContentRoot(contentRoot);
    for (auto _ : state)
        Korvel::Utils::MakeLog(Korvel::Utils::LogCategory::INGAME, "speed step");
}

void BM_MakeLog(benchmark::State& state) {
    MakeLogLines(state, engine::Resources::ContentRoot());
}
BENCHMARK(BM_MakeLog);

void BM_MakeLog_NoSettingsAsset(benchmark::State& state) {
    MakeLogLines(state, std::filesystem::temp_directory_path() / "tumbra-bench-no-content");
}
BENCHMARK(BM_MakeLog_NoSettingsAsset);

} // namespace
