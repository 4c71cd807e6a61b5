#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <utility>

#include "engine/log/Log.h"
#include "engine/task/TaskScheduler.h"

namespace engine {

// ---- scenes ----

void SceneManager::RegisterScene(const std::string& name, Builder builder) {
    for (auto& [n, b] : builders_)
        if (n == name) {
            // Replacing in place keeps the scene's position, and so its build index.
            b = std::move(builder);
            return;
        }
    builders_.emplace_back(name, std::move(builder));
}

bool SceneManager::HasScene(const std::string& name) const {
    return std::any_of(builders_.begin(), builders_.end(), [&](auto& b) { return b.first == name; });
}

Scene& SceneManager::CreateScene(const std::string& name) {
    // A name that was never registered keeps the build index -1.
    int index = -1;
    for (size_t i = 0; i < builders_.size(); ++i)
        if (builders_[i].first == name) index = static_cast<int>(i);
    scenes_.push_back(std::make_unique<Scene>(name, index));
    Scene& s = *scenes_.back();
    if (!active_) active_ = &s;
    return s;
}

Scene* SceneManager::GetSceneByName(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->name() == name && s->isLoaded()) return s.get();
    return nullptr;
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_)
        if (s->isLoaded()) out.push_back(s.get());
    return out;
}

Scene& SceneManager::PersistentScene() {
    if (!persistent_) {
        // Added directly instead of through CreateScene, which would make it the active scene when
        // there is none.
        scenes_.push_back(std::make_unique<Scene>("DontDestroyOnLoad", -1));
        persistent_ = scenes_.back().get();
    }
    return *persistent_;
}

std::string SceneManager::SceneNameAt(int buildIndex) const {
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= builders_.size()) return {};
    return builders_[static_cast<size_t>(buildIndex)].first;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneName = name;
    if (!HasScene(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
        // A failed load is also reported as done, but its progress stays at 0, so a caller waiting
        // on isDone does not wait forever.
        op->isDone = true;
        return op;
    }
    // Stays at 0.9 until PerformLoad has run the builder; EndOfFrame holds it there for as long as
    // allowSceneActivation is false.
    op->progress = 0.9f;
    pendingLoads_.push_back(op);
    return op;
}

// Closes the old scenes with their hooks, frees them, then builds the new one. The closing scenes
// stay in scenes_ until their last root is gone, because each root's removal still goes through
// its scene.
void SceneManager::PerformLoad(SceneLoadOperation& op) {
    // Everything but the persistent scene goes.
    for (auto& s : scenes_) {
        if (s.get() == persistent_ || !s->isLoaded()) continue;
        // Not a copy of the list: hooks may destroy other roots or create objects in the closing scene.
        while (GameObject* root = s->FirstRoot())
            DestroyNow(*root);
        s->loaded_ = false;
    }
    scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [](auto& s) { return !s->isLoaded(); }),
                  scenes_.end());
    // The active scene may just have been freed, so the pointer is dropped before anything can
    // read it.
    active_ = nullptr;
    Scene& scene = CreateScene(op.sceneName);
    // Set before the builder runs, so that parentless objects it creates land in the new scene.
    active_ = &scene;
    for (auto& [n, b] : builders_)
        if (n == op.sceneName && b) b(scene);
    op.progress = 1.0f;
    op.isDone = true;
}

// ---- objects ----

GameObject& SceneManager::NewObject(ObjectModelKey, std::string name, Transform* parent) {
    return NewObject(std::move(name), parent);
}

// Creates the object at the end of objects_, which owns it, and gives it either a parent or a
// place among the active scene's roots. A child starts with its parent's activity; its scene_ is
// not set here, since AddRoot does that for roots.
GameObject& SceneManager::NewObject(std::string name, Transform* parent) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(std::move(name))));
    GameObject& go = *objects_.back();
    go.objectSlot_ = objects_.size() - 1;
    if (parent) {
        go.transform_.parent_ = parent;
        parent->children_.push_back(&go.transform_);
        go.hierarchyActive_ = parent->gameObject().activeInHierarchy();
    } else {
        // With no active scene, CreateScene also makes the new one active, so active_ is set for
        // the next line.
        if (!active_) CreateScene("Untitled");
        AddRoot(go, active_);
    }
    return go;
}

void SceneManager::AddRoot(GameObject& go, Scene* scene) {
    go.scene_ = scene;
    if (scene) scene->AddRoot(go);
}

void SceneManager::RemoveRoot(GameObject& go) {
    if (go.scene_) go.scene_->RemoveRoot(go);
    go.scene_ = nullptr;
}

int SceneManager::RootSiblingIndex(ObjectModelKey, const GameObject& go) const {
    return go.scene_ ? go.scene_->IndexOf(go) : 0;
}

void SceneManager::SetRootSiblingIndex(ObjectModelKey, GameObject& go, int index) {
    if (go.scene_) go.scene_->MoveTo(go, index);
}

// Moves the whole hierarchy: the topmost ancestor changes scene even when go is a deep child.
void SceneManager::MakePersistent(ObjectModelKey, GameObject& go) {
    Transform* root = go.transform_.root();
    GameObject& r = root->gameObject();
    // This call also creates the persistent scene if needed, so persistent_ is not null below.
    if (r.scene_ == &PersistentScene()) return;
    RemoveRoot(r);
    AddRoot(r, persistent_);
}

// Called with the new parent already in place. Fixes the root lists first, so that hooks run by
// ApplyActive find the object in its new position.
void SceneManager::OnParentChanged(ObjectModelKey, GameObject& go, bool wasActive, Scene* previousScene) {
    Transform* parent = go.transform_.parent();
    if (parent) {
        RemoveRoot(go);
    } else if (!go.scene_) {
        // The previous scene wins if it is still loaded, then the active one, then a fresh one.
        Scene* s = previousScene && previousScene->isLoaded() ? previousScene : active_;
        if (!s) s = &CreateScene("Untitled");
        AddRoot(go, s);
    }
    bool parentActive = !parent || parent->gameObject().activeInHierarchy();
    // For example, an object with activeSelf_ set that leaves an inactive parent for the root has
    // wasActive false and parentActive true, so it is woken here.
    if (parentActive != wasActive || (go.activeSelf_ && parentActive) != go.hierarchyActive_)
        ApplyActive(go, parentActive);
}

// Registers the component even while hooks are suppressed; a clone's components are then woken
// later by RefreshActive. On an inactive object, Awake waits for ApplyActive.
void SceneManager::OnAttached(ObjectModelKey, Component& c) {
    c.componentSlot_ = components_.size();
    components_.push_back(&c);
    for (int h = 0; h < kComponentHookCount; ++h) {
        if (c.unusedHooks_ & Component::HookBit(static_cast<ComponentHook>(h))) continue;
        c.hookSlot_[h] = hooked_[h].size();
        // Not live yet: SyncHooks turns the entry on once the component has started.
        hooked_[h].push_back({&c, false});
    }
    if (suppressHooks_) return;
    if (c.owner_->activeInHierarchy()) {
        auto life = c.Life(); // Awake may destroy the component
        c.awoken_ = true;
        c.Awake();
        // Awake may have destroyed or disabled the component, deactivated its object, or already
        // caused it to be enabled; each case must skip a second or unwanted OnEnable.
        if (life->alive && !c.destroyPending_ && c.enabled_ && c.owner_->activeInHierarchy() &&
            !c.enabledCalled_)
            EnableComponent(c);
    }
}

// Up to four components fit in few_; a fifth sends all of them to more_, and begin() picks the
// array by whether more_ is empty.
SceneManager::Snapshot::Snapshot(const GameObject& go) : size_(go.components_.size()) {
    if (size_ > few_.size()) {
        more_.reserve(size_);
        for (auto& c : go.components_)
            more_.emplace_back(c.get(), c->Life());
        return;
    }
    for (size_t i = 0; i < size_; ++i)
        few_[i] = {go.components_[i].get(), go.components_[i]->Life()};
}

// The flag goes up before OnEnable, so a nested activation does not enable the component twice. A
// component disabled and enabled again before its Start still holds its queue slot and keeps its
// turn.
void SceneManager::EnableComponent(Component& c) {
    c.enabledCalled_ = true;
    // Only enabled components wait for Start, so the walk never visits pooled, inactive ones.
    if (!c.started_ && !WaitsForStart(c)) {
        c.startSlot_ = unstarted_.size();
        unstarted_.push_back(&c);
    }
    // A component that has already started becomes live again here; a new one stays off until
    // RunStart.
    SyncHooks(c);
    c.OnEnable();
}

// Leaves any place in the start queue alone; RunStart drops the entry if the component is still
// disabled by then.
void SceneManager::DisableComponent(Component& c) {
    c.enabledCalled_ = false;
    SyncHooks(c);
    c.OnDisable();
}

void SceneManager::StopRoutines(GameObject& go) {
    // The member is null before Cancel runs, so a nested call finds nothing left to cancel.
    if (go.routines_) std::exchange(go.routines_, nullptr)->Cancel();
}

void SceneManager::RefreshActive(GameObject& go) {
    Transform* parent = go.transform_.parent();
    ApplyActive(go, !parent || parent->gameObject().activeInHierarchy());
}

// Brings the object's cached activity in line with activeSelf_ and its parent's state, runs the
// hooks this calls for, then does the same for the children.
void SceneManager::ApplyActive(GameObject& go, bool parentActive) {
    bool now = go.activeSelf_ && parentActive;
    // The object's own hooks have nothing to report, so only children whose cached state disagrees
    // are visited.
    if (now == go.hierarchyActive_) {
        // Children may still differ after a reparent.
        for (Transform* child : std::vector<Transform*>(go.transform_.children_))
            if ((child->gameObject().activeSelf_ && now) != child->gameObject().hierarchyActive_)
                ApplyActive(child->gameObject(), now);
        return;
    }
    go.hierarchyActive_ = now;
    // Hooks may destroy components (or the object): walk a snapshot and check each one is alive.
    auto objectLife = go.Life();
    Snapshot snapshot(go);
    if (now) {
        // A parent wakes and enables before its children.
        for (auto& [c, life] : snapshot) {
            // The object's token comes first: once the object is gone, go itself may not be read.
            if (!objectLife->alive) return;
            if (!life->alive || c->destroyPending_ || !go.hierarchyActive_) continue;
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            // Checked again after Awake, which may have switched the object off or destroyed the
            // component.
            if (life->alive && c->enabled_ && !c->enabledCalled_ && go.hierarchyActive_) EnableComponent(*c);
        }
    } else {
        StopRoutines(go);
        for (auto& [c, life] : snapshot) {
            if (!objectLife->alive) return;
            if (life->alive && c->enabledCalled_) DisableComponent(*c);
        }
    }
    if (!objectLife->alive) return;
    // Uses the current state, not now: if an OnEnable above deactivated the object, the children
    // must be told false. The list is copied because hooks may reparent children during the walk.
    for (Transform* child : std::vector<Transform*>(go.transform_.children_))
        ApplyActive(child->gameObject(), go.hierarchyActive_);
}

void SceneManager::SetComponentEnabled(ObjectModelKey, Component& c, bool on) {
    // On an inactive object nothing runs yet; ApplyActive reads enabled_ when the object becomes
    // active.
    if (!c.owner_ || !c.owner_->activeInHierarchy() || suppressHooks_) return;
    if (on && !c.enabledCalled_) {
        if (!c.awoken_) {
            c.awoken_ = true;
            c.Awake();
        }
        EnableComponent(c);
    } else if (!on && c.enabledCalled_) {
        DisableComponent(c);
    }
}

// ---- destruction ----

void SceneManager::RequestDestroy(ObjectModelKey, GameObject& go) {
    // Only a destruction already running is turned away. Repeated requests queue several Refs, and
    // those left after the first destruction read empty. The object itself stays active and
    // findable until the end of the frame.
    if (go.destroyPending_) return;
    pendingObjects_.emplace_back(&go);
}

void SceneManager::RequestDestroy(ObjectModelKey, Component& c) {
    if (c.destroyPending_) return;
    // Unlike an object, a component is marked at once, so its frame hooks and the type searches
    // skip it for the rest of this frame.
    c.destroyPending_ = true;
    SyncHooks(c);
    pendingComponents_.emplace_back(&c);
}

void SceneManager::DestroyNow(Component& c) {
    if (!c.IsAlive()) return;
    GameObject& go = *c.owner_;
    auto life = c.Life(); // a hook may destroy the whole object, this component with it
    c.destroyPending_ = true;
    // Its routines hold the component's address: they end while it is still there to unwind into.
    if (c.routines_) std::exchange(c.routines_, nullptr)->Cancel();
    if (c.enabledCalled_) DisableComponent(c);
    // Cleared first so that an object destroyed from this hook does not call it a second time.
    if (std::exchange(c.awoken_, false)) c.OnDestroy();
    if (!life->alive) return;
    ForgetComponent(c);
    auto& list = go.components_;
    auto owned = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (owned != list.end()) {
        go.CountStayListener(c, -1);
        list.erase(owned);
    }
}

void SceneManager::DestroyNow(GameObject& go) {
    // Pending here means a destruction further up the stack, reached again from one of its hooks.
    if (!go.IsAlive() || go.destroyPending_) return;
    go.destroyPending_ = true;
    // The object's routines end first, while its children still stand: a routine woken by its end
    // may still reach them.
    StopRoutines(go);
    for (Transform* child : std::vector<Transform*>(go.transform_.children_))
        DestroyNow(child->gameObject());
    Snapshot snapshot(go);
    for (auto& [c, life] : snapshot)
        if (life->alive && c->enabledCalled_) DisableComponent(*c);
    for (auto& [c, life] : snapshot) {
        if (!life->alive) continue;
        c->destroyPending_ = true;
        if (c->awoken_) c->OnDestroy();
    }
    for (auto& c : go.components_)
        ForgetComponent(*c);
    go.transform_.DetachFromParent();
    RemoveRoot(go);
    needsCompaction_ = true;
    if (go.objectSlot_ < objects_.size() && objects_[go.objectSlot_].get() == &go)
        objects_[go.objectSlot_].reset();
}

GameObject* SceneManager::FindGameObject(const std::string& name) const {
    for (auto& p : objects_)
        if (p && p->IsAlive() && !p->destroyPending_ && p->activeInHierarchy() && p->name() == name)
            return p.get();
    return nullptr;
}

// ---- copies ----

GameObject& SceneManager::CloneTree(const GameObject& original, Transform* parent, CloneMap& map,
                                    std::vector<std::pair<const Component*, Component*>>& pairs,
                                    const GameObject* rootCopy) {
    // The copy may be placed inside the hierarchy it copies; it is never copied into itself.
    std::vector<Transform*> children = original.transform_.children_;
    GameObject& copy = NewObject(original.name_, parent);
    if (!rootCopy) rootCopy = &copy;
    copy.tag_ = original.tag_;
    copy.layer_ = original.layer_;
    copy.activeSelf_ = original.activeSelf_;
    // NewObject took the parent's activity; false makes RefreshActive see a change and wake the
    // copied components.
    copy.hierarchyActive_ = false;
    copy.transform_.localPosition_ = original.transform_.localPosition_;
    copy.transform_.localEuler_ = original.transform_.localEuler_;
    copy.transform_.localScale_ = original.transform_.localScale_;
    map.Add(&original, &copy);
    for (auto& c : original.components_) {
        if (c->destroyPending_) continue;
        auto cc = c->Clone();
        if (!cc) {
            Log::Warning(std::string("Instantiate: a ") + c->TypeName() + " on '" + original.name_ +
                         "' cannot be copied and was left out");
            continue;
        }
        Component* raw = cc.get();
        map.Add(c.get(), raw);
        pairs.emplace_back(c.get(), raw);
        copy.Attach(std::move(cc));
    }
    for (Transform* child : children)
        if (&child->gameObject() != rootCopy)
            CloneTree(child->gameObject(), &copy.transform_, map, pairs, rootCopy);
    return copy;
}

// Nulls each list entry the component holds. Every slot is compared with the component first,
// because a stored index may be stale or belong to another component.
void SceneManager::ForgetComponent(Component& c) {
    if (c.componentSlot_ < components_.size() && components_[c.componentSlot_] == &c) {
        components_[c.componentSlot_] = nullptr;
        needsCompaction_ = true;
    }
    // Does not ask for compaction, because RunStart closes this list up by itself.
    if (!c.started_ && WaitsForStart(c)) unstarted_[c.startSlot_] = nullptr;
    for (int h = 0; h < kComponentHookCount; ++h) {
        auto& list = hooked_[h];
        if (c.hookSlot_[h] < list.size() && list[c.hookSlot_[h]].component == &c) {
            list[c.hookSlot_[h]] = {};
            needsCompaction_ = true;
        }
    }
}

// Each hook list keeps whether its component runs this hook now, so the walk skips pooled and
// disabled components without touching them.
void SceneManager::SyncHooks(Component& c) {
    const bool live = c.started_ && c.enabledCalled_ && !c.destroyPending_;
    for (int h = 0; h < kComponentHookCount; ++h) {
        auto& list = hooked_[h];
        if (c.hookSlot_[h] < list.size() && list[c.hookSlot_[h]].component == &c)
            list[c.hookSlot_[h]].live = live;
    }
}

bool SceneManager::WaitsForStart(const Component& c) const {
    return c.startSlot_ < unstarted_.size() && unstarted_[c.startSlot_] == &c;
}

GameObject& SceneManager::Clone(ObjectModelKey, const GameObject& original, Transform* parent) {
    CloneMap map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    // Saved and restored rather than cleared, so a clone made inside another clone does not turn
    // hooks back on too early.
    bool saved = suppressHooks_;
    suppressHooks_ = true;
    GameObject& copy = CloneTree(original, parent, map, pairs, nullptr);
    suppressHooks_ = saved;
    copy.name_ += "(Clone)";
    // Waits for the whole tree, since a component may refer to a child copied after it. It also
    // precedes RefreshActive, so Awake sees references into the copy.
    for (auto& [from, to] : pairs)
        to->RemapReferences(map);
    RefreshActive(copy);
    return copy;
}

// ---- frame phases ----

void SceneManager::RunStart() {
    // Only components that have not started are visited; those that cannot start yet (disabled, or
    // on an inactive object) keep their turn, in the order they were added.
    size_t kept = 0;
    // For example, in [A, null, B, C] with B enabled but its object inactive, A starts, B moves to
    // slot 0, C starts, and the list shrinks to [B].
    for (size_t i = 0; i < unstarted_.size(); ++i) {
        Component* c = unstarted_[i];
        if (!c) continue;
        if (c->enabledCalled_ && !c->destroyPending_ && c->owner_->activeInHierarchy()) {
            // Set before Start, so that disabling and enabling within Start does not queue the
            // component again.
            c->started_ = true;
            SyncHooks(*c);
            unstarted_[i] = nullptr;
            c->Start(); // may add components (visited in this pass) or destroy them (emptied in place)
            continue;
        }
        // A disabled one leaves the queue; enabling it queues it again.
        unstarted_[i] = nullptr;
        if (c->destroyPending_ || !c->enabledCalled_) continue;
        // Moved down only once the walk has passed; entries behind i are settled.
        unstarted_[kept] = c;
        // The new slot must be stored, or ForgetComponent could not find the entry if a later
        // Start destroys this component.
        c->startSlot_ = kept++;
    }
    unstarted_.resize(kept);
}

// Walks by index and reads the size each time, since a hook may attach components and make the
// list reallocate. Such newcomers are not live, so this pass skips them until they have started.
void SceneManager::RunHook(ComponentHook hook, void (Component::*call)()) {
    auto& list = hooked_[static_cast<int>(hook)];
    const unsigned char bit = Component::HookBit(hook);
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].live) continue;
        Component* c = list[i].component;
        (c->*call)();
        // The slot is still c's unless the hook destroyed it at once.
        if (list[i].component == c && (c->unusedHooks_ & bit)) {
            list[i] = {};
            needsCompaction_ = true;
        }
    }
}

void SceneManager::RunFixedUpdate() {
    RunHook(ComponentHook::FixedUpdate, &Component::FixedUpdate);
}

void SceneManager::RunUpdate() {
    RunHook(ComponentHook::Update, &Component::Update);
}

void SceneManager::RunLateUpdate() {
    RunHook(ComponentHook::LateUpdate, &Component::LateUpdate);
}

namespace {
// Destroys what waits in pending, leaving pending an empty buffer kept from the frame before. A level
// torn down would otherwise free a buffer of thousands of entries and grow a new one every frame, and
// a large free makes the allocator sweep every small block just freed. Each reference is let go once
// used, while its object is still in the cache. A hook that ends a frame from inside this one finds
// no kept buffer and works on a new one.
template <class T, class F>
void DestroyPending(std::vector<Ref<T>>& pending, std::vector<Ref<T>>& kept, F&& destroy) {
    std::vector<Ref<T>> batch;
    batch.swap(kept);
    batch.swap(pending);
    // The objects lie scattered over the heap: the first lines of the ones a few places ahead are
    // asked for early, so their cache misses overlap instead of coming one after another.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < batch.size(); ++i) {
        if (i + kAhead < batch.size()) {
            __builtin_prefetch(batch[i + kAhead].Raw());
            __builtin_prefetch(batch[i + kAhead].Token().get());
        }
        Ref<T>& r = batch[i];
        if (T* p = r.Get()) destroy(*p);
        r.Reset();
    }
    batch.clear();
    kept.swap(batch);
}
} // namespace

void SceneManager::EndOfFrame() {
    DestroyPending(pendingComponents_, keptComponents_, [this](Component& c) { DestroyNow(c); });
    DestroyPending(pendingObjects_, keptObjects_, [this](GameObject& go) { DestroyNow(go); });

    auto loads = std::move(pendingLoads_);
    pendingLoads_.clear();
    for (auto& op : loads) {
        if (op->allowSceneActivation) {
            PerformLoad(*op);
        } else {
            pendingLoads_.push_back(op);
        }
    }

    Compact();
}

// Closes up the lists and rewrites every stored slot: in a hook list [A, empty, C], C moves from 2
// to 1. It must not run inside a hook walk, whose index would then point at the wrong entry.
void SceneManager::Compact() {
    if (!needsCompaction_) return;
    std::erase(components_, nullptr);
    for (size_t i = 0; i < components_.size(); ++i)
        components_[i]->componentSlot_ = i;
    for (int h = 0; h < kComponentHookCount; ++h) {
        auto& list = hooked_[h];
        std::erase_if(list, [](const HookEntry& e) { return !e.component; });
        for (size_t i = 0; i < list.size(); ++i)
            list[i].component->hookSlot_[h] = i;
    }
    std::erase(objects_, nullptr);
    for (size_t i = 0; i < objects_.size(); ++i)
        objects_[i]->objectSlot_ = i;
    for (auto& scene : scenes_)
        scene->Compact();
    needsCompaction_ = false;
}

void SceneManager::Clear() {
    // The persistent scene is included here, unlike in PerformLoad.
    for (auto& s : scenes_)
        while (GameObject* root = s->FirstRoot())
            DestroyNow(*root);
    // Catches parentless objects left outside the scenes' root lists. Indexing copes with hooks
    // that append objects, and destroyed ones leave null entries.
    for (size_t i = 0; i < objects_.size(); ++i)
        if (GameObject* p = objects_[i].get(); p && p->IsAlive() && !p->transform_.parent()) DestroyNow(*p);
    objects_.clear();
    components_.clear();
    unstarted_.clear();
    for (auto& list : hooked_)
        list.clear();
    // Scenes go after the objects, whose removal still uses them. Registered builders are kept.
    scenes_.clear();
    active_ = nullptr;
    persistent_ = nullptr;
    pendingObjects_.clear();
    pendingComponents_.clear();
    pendingLoads_.clear();
    needsCompaction_ = false;
}

size_t SceneManager::ObjectCount() const {
    // Slots emptied since the last compaction are not counted.
    return static_cast<size_t>(
        std::count_if(objects_.begin(), objects_.end(), [](auto& p) { return p != nullptr; }));
}

} // namespace engine
