#pragma once
// A world's 2D physics: a Box2D world with no gravity (bodies that fall carry their own pull). A
// world module: once installed, each fixed step it teleports bodies whose Transform moved, steps the
// Box2D world, writes moving bodies back to their Transforms and delivers the contact notices.
#include <memory>
#include <string>
#include <vector>

#include <set>

#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/detail/ContactTracker.h"
#include "engine/scene/Engine.h"

class b2World;

namespace engine {

class BodyProxy;
class Collider2D;

class PhysicsWorld : public WorldModule {
public:
    // The current world's physics.
    static PhysicsWorld& Instance() { return World::Current().Get<PhysicsWorld>(); }

    b2World& world() { return *world_; }
    PhysicsLayers& layers() { return layers_; }
    // Reads data/physics/layers.json; on failure keeps the built-in table and says why.
    common::Status ReloadLayers();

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

    // Makes the Box2D world anew from the bodies and colliders as they stand, in the order of their
    // objects' creation. Box2D repeats itself exactly only from the same history; after this, two
    // worlds whose objects stand alike step alike, however differently they came to stand so (a run
    // begun after others, and the same run replayed in a fresh scene). With carryContacts, a pair that
    // still touches after the next step is not entered again and one that no longer does exits;
    // without, every pair exits and the ones Box2D finds touching enter again, as in a new world.
    void Rebuild(bool carryContacts = true);

    // Continuous collision (sweeping fast bodies against static ones so they cannot pass through a
    // thin floor). Off by default: bodies that move a fraction of their size per step need no sweep,
    // and it costs about a fifth of a step.
    bool continuousPhysics() const;
    void SetContinuousPhysics(bool on);

    size_t BodyCount() const { return proxies_.size(); }
    size_t TouchingCount() const { return contacts_.TouchingCount(); }

    // True the first time a layer name nobody defined is asked for (so it is reported once).
    bool FirstUnknownLayer(std::string_view name) { return unknownLayers_.emplace(name).second; }

    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    ~PhysicsWorld() override;

private:
    friend class World;
    friend class BodyProxy;
    friend class Collider2D;
    explicit PhysicsWorld(World& world);
    void CreateWorld();
    // The module's bookkeeping of its bodies and colliders.
    void Register(BodyProxy& proxy);
    void Unregister(BodyProxy& proxy);
    void Register(Collider2D& collider);
    void Unregister(Collider2D& collider);
    template <class T> static void Append(std::vector<T*>& list, T& item);
    template <class T> static void SortByObject(std::vector<T*>& list);
    template <class T> static void EraseInOrder(std::vector<T*>& list, T& item);

    std::unique_ptr<b2World> world_;
    PhysicsLayers layers_;
    ContactTracker contacts_;
    std::vector<BodyProxy*> proxies_;
    std::vector<Collider2D*> colliders_;
    unsigned long long stepCount_ = 0;
    bool stepping_ = false;
    bool queriesHitTriggers_ = true;
    std::set<std::string, std::less<>> unknownLayers_;
    FrameHook stepHook_;
};

} // namespace engine
