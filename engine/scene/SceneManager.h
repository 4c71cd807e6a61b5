#pragma once
// A world's scenes. Owns every object of the loaded scenes, runs the component hooks in their order, defers
// destruction and scene loads to the end of the frame, and finds components in the loaded scenes.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/world/World.h"

namespace engine {

class Engine;

// The object model's key to the scene manager's bookkeeping: only the object model's own classes
// and functions can make one, so game code cannot reach past the hooks' order.
class ObjectModelKey {
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class SceneManager;
    friend void Destroy(GameObject* go);
    friend void Destroy(Component* c);
    friend void DestroyImmediate(GameObject* go);
    friend void DestroyImmediate(Component* c);
    friend GameObject& Instantiate(const GameObject& original, Transform* parent);
    friend void DontDestroyOnLoad(GameObject& go);
    ObjectModelKey() = default;
};

struct SceneLoadOperation {
    std::string sceneName;
    bool allowSceneActivation = true;
    bool isDone = false;
    float progress = 0.0f;
};

class SceneManager {
public:
    // The current world's scenes.
    static SceneManager& Instance() { return World::Current().scenes(); }
    using Builder = std::function<void(Scene&)>;

    // Scenes that can be loaded by name, in build order.
    void RegisterScene(const std::string& name, Builder builder);
    bool HasScene(const std::string& name) const;
    // The name of the scene registered at that place of the build order; empty when none is.
    std::string SceneNameAt(int buildIndex) const;
    // An empty loaded scene; the first one created becomes the active scene.
    Scene& CreateScene(const std::string& name);
    Scene* ActiveScene() const { return active_; }
    void SetActiveScene(Scene& scene) { active_ = &scene; }
    Scene* GetSceneByName(const std::string& name) const;
    std::vector<Scene*> LoadedScenes() const;
    // The scene of objects that survive scene loads.
    Scene& PersistentScene();

    // Replaces every loaded scene but the persistent one at the end of the frame.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
    void LoadScene(const std::string& name) { LoadSceneAsync(name); }

    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_)
            if (c && c->IsFindable(includeInactive))
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (c && c->IsFindable(includeInactive))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    GameObject* FindGameObject(const std::string& name) const;
    size_t ObjectCount() const;

    // The object model's bookkeeping.
    GameObject& NewObject(ObjectModelKey, std::string name, Transform* parent);
    void OnAttached(ObjectModelKey, Component& c);
    // previousScene: the scene the object belonged to before; an object taken off its parent stays in it.
    void OnParentChanged(ObjectModelKey, GameObject& go, bool wasActiveInHierarchy, Scene* previousScene);
    void RefreshActive(ObjectModelKey, GameObject& go) { RefreshActive(go); }
    void SetComponentEnabled(ObjectModelKey, Component& c, bool on);
    void RequestDestroy(ObjectModelKey, GameObject& go);
    void RequestDestroy(ObjectModelKey, Component& c);
    void DestroyNow(ObjectModelKey, GameObject& go) { DestroyNow(go); }
    void DestroyNow(ObjectModelKey, Component& c) { DestroyNow(c); }
    GameObject& Clone(ObjectModelKey, const GameObject& original, Transform* parent);
    void MakePersistent(ObjectModelKey, GameObject& go);
    int RootSiblingIndex(ObjectModelKey, const GameObject& go) const;
    void SetRootSiblingIndex(ObjectModelKey, GameObject& go, int index);

private:
    friend class World;
    friend class Engine;
    SceneManager() = default;
    // Frame phases, run by the frame loop.
    void RunStart();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void EndOfFrame();
    // Destroys every object and scene (the world's teardown).
    void Clear();
    GameObject& NewObject(std::string name, Transform* parent);
    void RefreshActive(GameObject& go);
    void DestroyNow(GameObject& go);
    void DestroyNow(Component& c);
    // Empties the component's slot in the frame's list.
    void ForgetComponent(Component& c);
    void Compact();
    void ApplyActive(GameObject& go, bool parentActive);
    // An object's components at one moment, with their lives (hooks may destroy any of them); most
    // objects have a few, kept without a heap allocation.
    class Snapshot {
    public:
        using Entry = std::pair<Component*, std::shared_ptr<LifeToken>>;
        explicit Snapshot(const GameObject& go);
        Entry* begin() { return more_.empty() ? few_.data() : more_.data(); }
        Entry* end() { return begin() + size_; }

    private:
        std::array<Entry, 4> few_;
        std::vector<Entry> more_;
        size_t size_ = 0;
    };
    void EnableComponent(Component& c);
    bool WaitsForStart(const Component& c) const;
    void SyncHooks(Component& c);
    void RunHook(ComponentHook hook, void (Component::*call)());
    void DisableComponent(Component& c);
    void StopRoutines(GameObject& go);
    void AddRoot(GameObject& go, Scene* scene);
    void RemoveRoot(GameObject& go);
    void PerformLoad(SceneLoadOperation& op);
    GameObject& CloneTree(const GameObject& original, Transform* parent, CloneMap& map,
                          std::vector<std::pair<const Component*, Component*>>& pairs,
                          const GameObject* rootCopy);

    // Destroyed entries are emptied in place (each knows its slot) and the lists closed up at the end
    // of the frame: hooks keep running in the order components were added.
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;
    std::vector<Component*> unstarted_; // enabled, not started, in the order they were enabled
    struct HookEntry {
        Component* component = nullptr;
        bool live = false; // started, enabled and not being destroyed
    };
    std::vector<HookEntry> hooked_[kComponentHookCount]; // per frame hook, the components that use it
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::vector<std::pair<std::string, Builder>> builders_;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;
    std::vector<Ref<GameObject>> pendingObjects_;
    std::vector<Ref<Component>> pendingComponents_;
    // Empty buffers kept for the pending lists (see EndOfFrame).
    std::vector<Ref<GameObject>> keptObjects_;
    std::vector<Ref<Component>> keptComponents_;
    std::vector<std::shared_ptr<SceneLoadOperation>> pendingLoads_;
    bool suppressHooks_ = false;
    bool needsCompaction_ = false;
};

} // namespace engine
