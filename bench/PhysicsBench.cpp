// The physics world's per-step cost with a busy course, the same scene in bare Box2D for what the
// engine adds, and the cost of the computer runners' hazard query.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <vector>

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
// are.
std::vector<Rigidbody2D*> BuildRunnersOnTiles() {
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
    return bodies;
}

constexpr float kStep = 0.02f;

// One physics step of that scene (sync, Box2D step, write-back, contact notices).
void BM_PhysicsStep_200Bodies(benchmark::State& state) {
    BenchWorld bench;
    std::vector<Rigidbody2D*> bodies = BuildRunnersOnTiles();
    PhysicsWorld& world = PhysicsWorld::Instance();
    auto step = [&] {
        for (Rigidbody2D* rb : bodies)
            rb->SetVelocity(rb->velocity() + Vec2{0, -30.0f * kStep});
        world.Step(kStep);
    };
    for (int i = 0; i < 20; ++i)
        step(); // settle onto the tiles
    for (auto _ : state)
        step();
    state.counters["touching"] = static_cast<double>(world.TouchingCount());
}
BENCHMARK(BM_PhysicsStep_200Bodies)->Unit(benchmark::kMicrosecond);

// The same scene in a bare Box2D world: the bodies, shapes and filters of the engine's world copied
// one by one, stepped with the same iterations and pull, with no listener. What the engine's step
// costs over this is the glue (syncing transforms, writing back, contact notices).
void BM_PlainBox2DStep_200Bodies(benchmark::State& state) {
    BenchWorld bench;
    BuildRunnersOnTiles();
    b2World& source = PhysicsWorld::Instance().world();
    std::vector<const b2Body*> order;
    for (const b2Body* b = source.GetBodyList(); b; b = b->GetNext())
        order.push_back(b);
    std::reverse(order.begin(), order.end()); // Box2D lists the newest first
    b2World plain(b2Vec2(0.0f, 0.0f));
    plain.SetContinuousPhysics(false);
    std::vector<b2Body*> bodies;
    for (const b2Body* from : order) {
        b2BodyDef def;
        def.type = from->GetType();
        def.position = from->GetPosition();
        def.angle = from->GetAngle();
        def.fixedRotation = from->IsFixedRotation();
        def.allowSleep = from->IsSleepingAllowed();
        b2Body* to = plain.CreateBody(&def);
        for (const b2Fixture* f = from->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.density = f->GetDensity();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            to->CreateFixture(&fd);
        }
        if (def.type == b2_dynamicBody) bodies.push_back(to);
    }
    auto step = [&] {
        for (b2Body* b : bodies)
            b->SetLinearVelocity(b->GetLinearVelocity() + b2Vec2(0, -30.0f * kStep));
        plain.Step(kStep, 8, 3);
    };
    for (int i = 0; i < 20; ++i)
        step();
    for (auto _ : state)
        step();
    int touching = 0;
    for (const b2Contact* c = plain.GetContactList(); c; c = c->GetNext())
        touching += c->IsTouching() ? 1 : 0;
    state.counters["touching"] = touching;
}
BENCHMARK(BM_PlainBox2DStep_200Bodies)->Unit(benchmark::kMicrosecond);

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
