/*
 * Owns the Box2D world and runs the fixed step that keeps it and the Transforms in agreement. A
 * step pushes moved Transforms into the bodies, advances Box2D, writes poses back and then
 * delivers the contacts gathered on the way. Bodies and colliders enter themselves in two unowned
 * pointer lists, each remembering its slot in worldIndex so that it can leave without a search.
 */
#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include "engine/log/Log.h"
#include "engine/physics/BodyProxy.h"
#include "engine/physics/Collider2D.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
const char* const kLayersResource = "physics/layers";
} // namespace

PhysicsWorld::PhysicsWorld(World& world) {
    CreateWorld();
    std::string error;
    if (!ReloadLayers(&error)) Log::Error(error);
    stepHook_ = world.loop().AddHook(FramePhase::PhysicsStep, [this] { Step(Time::fixedDeltaTime()); });
}

PhysicsWorld::~PhysicsWorld() {
    // The world destroys its objects before its modules, so no body should be left; one that is keeps
    // only an empty handle rather than a pointer into a freed Box2D world.
    if (!proxies_.empty())
        Log::Warning("PhysicsWorld: " + std::to_string(proxies_.size()) + " bodies outlived their world");
    // Iterates over a copy, so the loop holds even if a body leaves proxies_ while it is orphaned.
    for (BodyProxy* p : std::vector<BodyProxy*>(proxies_))
        p->Orphan();
    proxies_.clear();
    colliders_.clear();
    contacts_.Clear();
    // Released here rather than with the members, so the Box2D world goes while contacts_, its
    // listener, still exists.
    world_.reset();
}

void PhysicsWorld::CreateWorld() {
    world_ = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
    // Box2D keeps only this pointer and does not own the listener.
    world_->SetContactListener(&contacts_);
    world_->SetContinuousPhysics(false);
}

bool PhysicsWorld::continuousPhysics() const {
    return world_->GetContinuousPhysics();
}
void PhysicsWorld::SetContinuousPhysics(bool on) {
    world_->SetContinuousPhysics(on);
}

// Either outcome replaces the whole table, so pairs changed at run time are lost. The file is read
// into a separate table first, and fixtures are refiltered once layers_ holds the final one.
bool PhysicsWorld::ReloadLayers(std::string* error) {
    std::string why;
    bool missing = false;
    auto doc = Resources::LoadJson(kLayersResource, &why, &missing);
    PhysicsLayers loaded;
    if (doc && loaded.Load(*doc, Resources::Resolve(kLayersResource, ".json"), &why)) {
        layers_ = loaded;
        RefilterAll();
        return true;
    }
    layers_.SetDefaults();
    RefilterAll();
    if (error) *error = "Physics layers: " + why + "; the built-in layer table is used instead";
    return false;
}

void PhysicsWorld::RefilterAll() {
    for (Collider2D* c : colliders_)
        c->ApplyFilter();
}

// A zero, negative or NaN dt does nothing and does not count as a step.
void PhysicsWorld::Step(float dt) {
    // A handler that steps the engine from inside a notice must not re-enter the world.
    if (stepping_ || !(dt > 0.0f)) return;
    stepping_ = true;
    // Moves made by game code since the last step reach the bodies first.
    SyncTransforms();

    ++stepCount_;
    // Set before the Box2D step, because the listener is called from inside it.
    contacts_.SetCurrentStep(stepCount_);
    world_->Step(dt, kVelocityIterations, kPositionIterations);
    for (BodyProxy* p : proxies_)
        p->WriteBack();
    // Notices go out after the write-back, so handlers see the new Transforms, and while stepping_
    // is still set, so a nested Step returns at once.
    contacts_.Deliver(stepCount_);
    stepping_ = false;
}

void PhysicsWorld::SyncTransforms() {
    for (size_t i = 0; i < colliders_.size(); ++i)
        colliders_[i]->SyncToTransform();
    for (BodyProxy* p : proxies_)
        p->TeleportIfMoved();
}

void PhysicsWorld::Register(BodyProxy& proxy) {
    if (proxy.worldIndex >= 0) return;
    proxy.worldIndex = static_cast<int>(proxies_.size());
    proxies_.push_back(&proxy);
}

// Fills the gap with the last entry, so the order of the list is not kept: removing slot 0 of
// three moves the body from slot 2 to slot 0. The identity check ignores an index that no longer
// matches the list.
void PhysicsWorld::Unregister(BodyProxy& proxy) {
    int i = proxy.worldIndex;
    if (i < 0 || i >= static_cast<int>(proxies_.size()) || proxies_[static_cast<size_t>(i)] != &proxy) return;
    proxies_[static_cast<size_t>(i)] = proxies_.back();
    proxies_[static_cast<size_t>(i)]->worldIndex = i;
    proxies_.pop_back();
    // Must come last: when the proxy is itself the last entry, the line that renumbers the moved
    // body writes to this same proxy.
    proxy.worldIndex = -1;
}

void PhysicsWorld::Register(Collider2D& collider) {
    if (collider.worldIndex >= 0) return;
    collider.worldIndex = static_cast<int>(colliders_.size());
    colliders_.push_back(&collider);
}

void PhysicsWorld::Unregister(Collider2D& collider) {
    int i = collider.worldIndex;
    // The same swap with the last entry as for bodies, with the same guard against a stale index.
    if (i < 0 || i >= static_cast<int>(colliders_.size()) || colliders_[static_cast<size_t>(i)] != &collider)
        return;
    colliders_[static_cast<size_t>(i)] = colliders_.back();
    colliders_[static_cast<size_t>(i)]->worldIndex = i;
    colliders_.pop_back();
    collider.worldIndex = -1;
}

} // namespace engine
