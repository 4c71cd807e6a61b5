/*
 * Keeps an object's own fields and passes creation, activation, attachment, destruction and
 * cloning to the scene manager. Local state is changed first, so the manager sees the new value
 * when called. The pointer-taking destroy functions ignore null.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/SceneManager.h"

namespace engine {

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name, Transform* parent) {
    return SceneManager::Instance().NewObject({}, std::move(name), parent);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    SceneManager::Instance().RefreshActive({}, *this);
}

// Only a root's scene_ is kept up to date, so a child climbs to its root for the answer.
Scene* GameObject::scene() const {
    const Transform* t = &transform_;
    while (t->parent())
        t = t->parent();
    return t->gameObject().scene_;
}

// The owner is set and the component stored before the manager hears of it; ref is taken first
// because the move empties c.
void GameObject::Attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    SceneManager::Instance().OnAttached({}, ref);
}

void Destroy(GameObject* go) {
    if (go) SceneManager::Instance().RequestDestroy({}, *go);
}
void Destroy(Component* c) {
    if (c) SceneManager::Instance().RequestDestroy({}, *c);
}
void DestroyImmediate(GameObject* go) {
    if (go) SceneManager::Instance().DestroyNow({}, *go);
}
void DestroyImmediate(Component* c) {
    if (c) SceneManager::Instance().DestroyNow({}, *c);
}
GameObject& Instantiate(const GameObject& original, Transform* parent) {
    return SceneManager::Instance().Clone({}, original, parent);
}
void DontDestroyOnLoad(GameObject& go) {
    SceneManager::Instance().MakePersistent({}, go);
}

} // namespace engine
