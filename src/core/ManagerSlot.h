#pragma once
// One cached manager reference of a registry, kept per world. A read is a look-up in the current
// world's table and one validity test; the loaded scenes are searched only while the slot is empty or
// its object was destroyed.
#include <concepts>

#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"

namespace Korvel::detail {

// Registry distinguishes the slots of the two registries for the same type.
template <class Registry, class T> struct ManagerSlot {
    struct Cached {
        engine::Ref<T> ref;
    };
    static engine::Ref<T>& Slot() { return engine::World::Current().Local<Cached>().ref; }
    // The first active component of type T.
    static T* Find() {
        engine::Ref<T>& slot = Slot();
        if (T* found = slot.Get()) return found;
        slot = engine::Ref<T>(engine::SceneManager::Instance().FindObjectOfType<T>());
        return slot.Get();
    }
    // The first active component of type T whose isGlobal flag is the wanted one.
    template <bool Global> static T* FindByGlobalFlag() {
        engine::Ref<T>& slot = Slot();
        if (T* found = slot.Get()) return found;
        slot.Reset();
        for (T* candidate : engine::SceneManager::Instance().FindObjectsOfType<T>()) {
            if (IsGlobal(*candidate) == Global) {
                slot = engine::Ref<T>(candidate);
                break;
            }
        }
        return slot.Get();
    }

private:
    static bool IsGlobal(const T& t) {
        if constexpr (requires {
                          { t.IsGlobal() } -> std::convertible_to<bool>;
                      }) {
            return t.IsGlobal();
        } else {
            return static_cast<bool>(t.isGlobal);
        }
    }
};

} // namespace Korvel::detail
