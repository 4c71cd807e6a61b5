#pragma once
// The engine's single 2D world: a Box2D world with no gravity (runners carry their own pull). It
// joins the frame loop on first use: each fixed step it teleports bodies whose Transform moved, steps
// the world, writes moving bodies back to their Transforms and delivers the contact notices. An
// engine reset leaves an empty world with the layer table read again.
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/ContactTracker.h"
#include "engine/physics/PhysicsLayers.h"

class b2World;

namespace engine {

class BodyProxy;
class Collider2D;

class PhysicsWorld {
public:
    static PhysicsWorld& Instance();
    // False once the world has been torn down at program exit; late destructors then leave Box2D alone.
    static bool Alive();

    b2World& world() { return *world_; }
    PhysicsLayers& layers() { return layers_; }
    // Reads data/physics/layers.json; on failure keeps the built-in table and says why.
    bool ReloadLayers(std::string* error = nullptr);

    // One physics step of dt seconds (the frame loop calls it with the fixed step).
    void Step(float dt);
    // Brings bodies to their Transforms now rather than at the next step (queries between a move and
    // the next step otherwise see the old places).
    void SyncTransforms();
    unsigned long long StepCount() const { return stepCount_; }

    // Queries report trigger colliders too unless this is switched off.
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool on) { queriesHitTriggers_ = on; }

    // Every fixture reads its filter again (after a change of the collision matrix).
    void RefilterAll();

    // Continuous collision (sweeping fast bodies against static ones so they cannot pass through a
    // thin floor). Off by default: runners move a fraction of a tile per step, and the sweep costs about
    // a fifth of a step.
    bool continuousPhysics() const;
    void SetContinuousPhysics(bool on);

    size_t BodyCount() const { return proxies_.size(); }
    size_t TouchingCount() const { return contacts_.TouchingCount(); }

    // ---- internal to the physics module ----
    void Register(BodyProxy& proxy);
    void Unregister(BodyProxy& proxy);
    void Register(Collider2D& collider);
    void Unregister(Collider2D& collider);

    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    ~PhysicsWorld();

private:
    PhysicsWorld();
    void CreateWorld();
    void OnEngineReset();

    std::unique_ptr<b2World> world_;
    PhysicsLayers layers_;
    ContactTracker contacts_;
    std::vector<BodyProxy*> proxies_;
    std::vector<Collider2D*> colliders_;
    unsigned long long stepCount_ = 0;
    bool stepping_ = false;
    bool queriesHitTriggers_ = true;
};

} // namespace engine
