#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <utility>

#include "engine/log/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/detail/BodyProxy.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
const char* const kLayersResource = "physics/layers";
} // namespace

PhysicsWorld::PhysicsWorld(World& world) {
    CreateWorld();
    if (auto layers = ReloadLayers(); !layers) Log::Error(layers.Error().message);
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

common::Status PhysicsWorld::ReloadLayers() {
    auto doc = Resources::LoadJson(kLayersResource);
    PhysicsLayers loaded;
    common::Status read = doc ? loaded.Load(*doc, Resources::Resolve(kLayersResource, ".json")) : doc.Error();
    if (read) {
        layers_ = loaded;
        RefilterAll();
        return {};
    }
    layers_.SetDefaults();
    RefilterAll();
    return common::Fail("Physics layers: " + read.Error().message +
                        "; the built-in layer table is used instead");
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

void PhysicsWorld::Rebuild(bool carryContacts) {
    if (stepping_) return;
    SyncTransforms();
    // What came and went before does not decide the order from here on.
    SortByObject(proxies_);
    SortByObject(colliders_);
    std::vector<BodyProxy::State> states;
    states.reserve(proxies_.size());
    for (BodyProxy* p : proxies_)
        states.push_back(p->TakeState());
    for (Collider2D* c : colliders_)
        c->ForgetFixture();
    if (carryContacts)
        contacts_.CarryOver();
    else
        contacts_.EndAll();
    const bool continuous = world_->GetContinuousPhysics();
    CreateWorld();
    world_->SetContinuousPhysics(continuous);
    // Bodies first, all disabled, then their fixtures, then the bodies come alive in order: Box2D's
    // tree and its proxies are built in one known order.
    for (size_t i = 0; i < proxies_.size(); ++i)
        proxies_[i]->Recreate(states[i]);
    for (Collider2D* c : colliders_)
        c->RecreateFixture();
    for (size_t i = 0; i < proxies_.size(); ++i)
        proxies_[i]->Revive(states[i]);
}

void PhysicsWorld::SyncTransforms() {
    for (size_t i = 0; i < colliders_.size(); ++i)
        colliders_[i]->SyncToTransform();
    for (BodyProxy* p : proxies_)
        p->TeleportIfMoved();
}

// Bodies and colliders are kept in the order they came (a rebuild puts them in the order of their
// objects' creation), and leave without reordering the rest: bodies are moved to their transforms in
// this order, and Box2D pairs what moves in the order it moved, so the order is part of what a step
// computes.
namespace {
int ObjectOrder(const BodyProxy& p) {
    return p.transform().gameObject().GetInstanceID();
}
int ObjectOrder(const Collider2D& c) {
    return c.GetInstanceID();
}
} // namespace

template <class T> void PhysicsWorld::Append(std::vector<T*>& list, T& item) {
    item.worldIndex = static_cast<int>(list.size());
    list.push_back(&item);
}

template <class T> void PhysicsWorld::EraseInOrder(std::vector<T*>& list, T& item) {
    const int i = item.worldIndex;
    if (i < 0 || i >= static_cast<int>(list.size()) || list[static_cast<size_t>(i)] != &item) return;
    auto at = list.erase(list.begin() + i);
    for (auto it = at; it != list.end(); ++it)
        (*it)->worldIndex = static_cast<int>(it - list.begin());
    item.worldIndex = -1;
}

template <class T> void PhysicsWorld::SortByObject(std::vector<T*>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const T* a, const T* b) { return ObjectOrder(*a) < ObjectOrder(*b); });
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->worldIndex = static_cast<int>(i);
}

void PhysicsWorld::Register(BodyProxy& proxy) {
    if (proxy.worldIndex >= 0) return;
    Append(proxies_, proxy);
}

void PhysicsWorld::Unregister(BodyProxy& proxy) {
    EraseInOrder(proxies_, proxy);
}

void PhysicsWorld::Register(Collider2D& collider) {
    if (collider.worldIndex >= 0) return;
    Append(colliders_, collider);
}

void PhysicsWorld::Unregister(Collider2D& collider) {
    EraseInOrder(colliders_, collider);
}

} // namespace engine
