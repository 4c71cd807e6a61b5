#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    const std::vector<GameObject*>& GetRootGameObjects() const;

private:
    friend class SceneManager;
    // A root leaves its place empty, so that destroying many roots costs one pass, not one search a
    // root; readers see the list closed up.
    void AddRoot(GameObject& go);
    void RemoveRoot(GameObject& go);
    void Compact() const;
    // The first root still there, or null (walks past the emptied front in constant time a root).
    GameObject* FirstRoot();
    int IndexOf(const GameObject& go) const;
    void MoveTo(GameObject& go, int index);

    std::string name_;
    int buildIndex_;
    bool loaded_ = true;
    mutable std::vector<GameObject*> roots_;
    mutable std::size_t holes_ = 0;
    mutable std::size_t head_ = 0; // no root before this place
};

} // namespace engine
