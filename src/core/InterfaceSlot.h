#pragma once
// A kept reference to the first active component that implements an interface, kept per world while
// it stays active, as the registries keep their managers. A lower folder names what it
// needs of a higher one as such an interface, and the higher one's component implements it, so the
// call goes up without the lower folder knowing the higher one.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"

namespace Korvel::detail {

// A component a search found, kept by reference: it reads empty once its object is destroyed (with
// its scene, say), and it answers only while the search would still find it, so one deactivated or
// on its way out is no answer.
template <class T> struct KeptFind {
    engine::Ref<engine::Component> owner;
    T* found = nullptr;
    T* Get() const {
        const engine::Component* c = owner.Get();
        return c && c->IsFindable() ? found : nullptr;
    }
    void Keep(T* t) {
        found = t;
        owner = engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(t));
    }
};

template <class Interface> struct InterfaceSlot {
    // nullptr while no active component implements it.
    static Interface* Find() {
        KeptFind<Interface>& kept = engine::World::Current().Local<KeptFind<Interface>>();
        if (Interface* found = kept.Get()) return found;
        Interface* found = engine::SceneManager::Instance().FindObjectOfType<Interface>();
        kept.Keep(found);
        return found;
    }
};

} // namespace Korvel::detail
