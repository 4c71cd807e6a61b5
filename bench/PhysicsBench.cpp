// The physics world's per-step cost with a busy course, and the cost of the computer runners'
// hazard query.
#include <benchmark/benchmark.h>

#include "bench/BenchWorld.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace {

using namespace engine;

// 400 static tiles in rows of 40: 10 rows of ground, one unit apart.
void BuildTiles(const char* layer) {
    int l = LayerMask::NameToLayer(layer);
    for (int i = 0; i < 400; ++i) {
        auto& go = GameObject::Create("tile");
        go.SetLayer(l);
        go.transform().SetPosition({static_cast<float>(i % 40), static_cast<float>(i / 40) * 4.0f, 0});
        go.AddComponent<BoxCollider2D>(Vec2{1, 1});
    }
}

// 200 dynamic bodies on 400 static boxes, pressed onto them by their own pull every step, as runners
// are; one physics step (sync, Box2D step, write-back, contact notices).
void BM_PhysicsStep_200Bodies(benchmark::State& state) {
    BenchWorld bench;
    BuildTiles("Ground");
    int player = LayerMask::NameToLayer("Player");
    std::vector<Rigidbody2D*> bodies;
    for (int i = 0; i < 200; ++i) {
        auto& go = GameObject::Create("runner");
        go.SetLayer(player);
        go.SetTag("Player");
        go.transform().SetPosition(
            {static_cast<float>(i % 40), static_cast<float>(i / 40) * 4.0f + 0.95f, 0});
        go.AddComponent<BoxCollider2D>(Vec2{0.8f, 0.9f});
        auto& rb = go.AddComponent<Rigidbody2D>();
        rb.SetFixedRotation(true);
        rb.SetSleepMode(RigidbodySleepMode2D::NeverSleep);
        bodies.push_back(&rb);
    }
    PhysicsWorld& world = PhysicsWorld::Instance();
    const float dt = 0.02f;
    for (int i = 0; i < 20; ++i)
        world.Step(dt); // settle onto the tiles
    for (auto _ : state) {
        for (Rigidbody2D* rb : bodies)
            rb->SetVelocity(rb->velocity() + Vec2{0, -30.0f * dt});
        world.Step(dt);
    }
    state.counters["touching"] = static_cast<double>(world.TouchingCount());
}
BENCHMARK(BM_PhysicsStep_200Bodies)->Unit(benchmark::kMicrosecond);

// One OverlapCircleNonAlloc into a 3-entry buffer among 400 colliders, at a spot near a few of them.
void BM_OverlapCircle(benchmark::State& state) {
    BenchWorld bench;
    BuildTiles("Thorn");
    Collider2D* buffer[3];
    int mask = LayerMask::GetMask({"Thorn"});
    Random::InitState(7);
    std::vector<Vec2> spots;
    for (int i = 0; i < 256; ++i)
        spots.push_back({Random::Range(0.0f, 40.0f), Random::Range(0.0f, 40.0f)});
    size_t next = 0;
    long found = 0;
    for (auto _ : state) {
        found += Physics2D::OverlapCircleNonAlloc(spots[next], 1.5f, buffer, 3, mask);
        next = (next + 1) & 255;
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_OverlapCircle)->Unit(benchmark::kNanosecond);

} // namespace
