// Per-frame cost of the animation phase: many animators writing tracks, and runner skeletons posed
// and turned into shapes (what one frame with a crowd of computer runners asks for).
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "bench/BenchWorld.h"
#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonPlayer.h"
#include "engine/anim/detail/AnimationLoader.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {

// Parsed once and shared by the animators through a pointer to const, so the JSON work stays
// outside the timed loop.
std::shared_ptr<const AnimatorController> PopupMachine() {
    auto c = std::make_shared<AnimatorController>();
    std::vector<std::string> errors;
    ParseAnimatorController(nlohmann::json::parse(R"({"states": [{"name": "Show", "length": 1, "loop": true,
        "tracks": [{"property": "scale", "keys": [[0, 0.8, "OutBack"], [0.5, 1], [1, 0.8]]},
                   {"path": "Window", "property": "rotation", "keys": [[0, 0], [1, 360]]},
                   {"path": "Window", "property": "position.y", "keys": [[0, 0, "InOutSine"], [1, 1]]}],
        "events": [{"time": 0.5, "name": "Half"}]}]})"),
                            "bench.json", *c, errors);
    return c;
}

void BM_Animators_100(benchmark::State& state) {
    BenchWorld world;
    auto machine = PopupMachine();
    std::vector<Animator*> animators;
    for (int i = 0; i < 100; ++i) {
        auto& go = GameObject::Create("Popup");
        // Two of the three tracks address their target by the path "Window", so each popup needs a
        // child of that name for them to move anything.
        GameObject::Create("Window", &go.transform());
        auto& a = go.AddComponent<Animator>();
        a.SetController(machine);
        // The state lasts one second and loops, so at 1/60 s a step its event at 0.5 comes round
        // about once in 60 advances; the empty handler adds next to nothing of its own.
        a.RegisterAnimationEvent("Half", [] {});
        animators.push_back(&a);
    }
    // Advance is called directly instead of stepping the engine, so the rest of the frame loop
    // stays out of the figure.
    for (auto _ : state)
        for (Animator* a : animators)
            a->Advance(1.0f / 60);
}
BENCHMARK(BM_Animators_100);

void BM_RunnerSkeletons_20(benchmark::State& state) {
    BenchWorld world;
    std::vector<SkeletonPlayer*> players;
    for (int i = 0; i < 20; ++i) {
        auto& p = GameObject::Create("Runner").AddComponent<SkeletonPlayer>("anim/runner_skeleton");
        p.Play("RunIdle");
        players.push_back(&p);
    }
    size_t shapes = 0;
    for (auto _ : state)
        for (SkeletonPlayer* p : players) {
            // Time moves before the shapes are asked for, so each pass needs a new pose; the
            // summed sizes keep the result in use.
            p->Advance(1.0f / 60);
            shapes += p->PosedShapes().size();
        }
    benchmark::DoNotOptimize(shapes);
}
BENCHMARK(BM_RunnerSkeletons_20);

} // namespace
