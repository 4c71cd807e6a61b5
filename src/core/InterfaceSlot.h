#pragma once
// A kept reference to the first active component that implements an interface, kept per world until
// that component is destroyed, as the registries keep their managers. A lower folder names what it
// needs of a higher one as such an interface, and the higher one's component implements it, so the
// call goes up without the lower folder knowing the higher one.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"

namespace Korvel::detail {

template <class Interface> struct InterfaceSlot {
    struct Kept {
        engine::Ref<engine::Component> owner;
        Interface* as = nullptr;
    };
    // nullptr while no active component implements it.
    static Interface* Find() {
        Kept& kept = engine::World::Current().Local<Kept>();
        if (kept.owner.Get()) return kept.as;
        kept.as = engine::SceneManager::Instance().FindObjectOfType<Interface>();
        kept.owner = engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(kept.as));
        return kept.as;
    }
};

} // namespace Korvel::detail
