/*
 * Keeps a scene's roots in order, each root storing its own slot so that removal needs no search.
 * Removal leaves null entries; calls that deal in positions close the list up and renumber the
 * slots first.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/scene/GameObject.h"

namespace engine {

const std::vector<GameObject*>& Scene::GetRootGameObjects() const {
    Compact();
    return roots_;
}

void Scene::AddRoot(GameObject& go) {
    go.rootSlot_ = roots_.size();
    roots_.push_back(&go);
}

void Scene::RemoveRoot(GameObject& go) {
    std::size_t slot = go.rootSlot_;
    // A stale slot, or a root of another scene, fails this test and changes nothing.
    if (slot < roots_.size() && roots_[slot] == &go) {
        roots_[slot] = nullptr;
        ++holes_;
    }
}

void Scene::Compact() const {
    if (holes_ == 0) return;
    std::erase(roots_, nullptr);
    for (std::size_t i = 0; i < roots_.size(); ++i)
        roots_[i]->rootSlot_ = i;
    holes_ = 0;
    head_ = 0;
}

GameObject* Scene::FirstRoot() {
    while (head_ < roots_.size() && !roots_[head_])
        ++head_;
    return head_ < roots_.size() ? roots_[head_] : nullptr;
}

int Scene::IndexOf(const GameObject& go) const {
    Compact();
    return go.rootSlot_ < roots_.size() && roots_[go.rootSlot_] == &go ? static_cast<int>(go.rootSlot_)
                                                                       : static_cast<int>(roots_.size());
}

void Scene::MoveTo(GameObject& go, int index) {
    Compact();
    std::erase(roots_, &go);
    // Clamped after the erase: moving A to 5 in [A, B, C] clamps to 2 and gives [B, C, A].
    index = std::clamp(index, 0, static_cast<int>(roots_.size()));
    roots_.insert(roots_.begin() + index, &go);
    head_ = 0;
    for (std::size_t i = 0; i < roots_.size(); ++i)
        roots_[i]->rootSlot_ = i;
}

} // namespace engine
