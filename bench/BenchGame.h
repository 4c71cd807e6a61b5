#pragma once
// The game's scene for a benchmark in a BenchWorld: a player of its own who has seen the tutorial,
// whose preferences file goes with it, and the scene built from seed 1. The benchmark picks its
// render backend between the two.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

#include "cloud/GlobalDataManager.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/GameObject.h"
#include "flow/InGameScene.h"
#include "util/Random.h"

struct BenchPlayer {
    explicit BenchPlayer(const std::string& tag)
        : prefs(std::filesystem::temp_directory_path() /
                ("tumbra-bench-" + tag + "-" + std::to_string(::getpid()) + ".json")) {
        engine::Preferences::Instance().Open(prefs);
        engine::GameObject::Create("Data").AddComponent<Korvel::GlobalDataManager>().SetIsShowTutorial(true);
    }
    ~BenchPlayer() { std::filesystem::remove(prefs); }
    BenchPlayer(const BenchPlayer&) = delete;
    BenchPlayer& operator=(const BenchPlayer&) = delete;
    std::filesystem::path prefs;
};

// The game scene, or nothing when it cannot be built: the benchmark is skipped with the reason.
inline std::optional<Korvel::Tumbra::InGameScene> BuildBenchScene(benchmark::State& state) {
    Korvel::Random::Seed(1);
    common::Result<Korvel::Tumbra::InGameScene> built = Korvel::Tumbra::BuildInGameScene();
    if (!built) {
        state.SkipWithError(built.Error().message.c_str());
        return std::nullopt;
    }
    return *built;
}
