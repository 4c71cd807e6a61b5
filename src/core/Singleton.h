#pragma once
// A scene component of which one instance is registered per type. A second instance removes itself
// with a warning; the first stays registered.
//
//   class HapticManager : public Korvel::Singleton<HapticManager> { ... };
// A derived class that overrides Awake calls Singleton<T>::Awake() first.
#include <string>

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"

namespace Korvel {

template <class T> class Singleton : public engine::Component {
public:
    // The registered instance; when none, the first component of type T in the loaded scenes,
    // inactive ones included.
    static T* Instance() {
        engine::Ref<T>& slot = instance();
        if (T* t = slot.Get()) return t;
        slot = engine::Ref<T>(engine::SceneManager::Instance().FindObjectOfType<T>(true));
        return slot.Get();
    }
    static void InitStatic() { instance().Reset(); }

    void Awake() override {
        engine::Ref<T>& slot = instance();
        T* self = static_cast<T*>(this);
        if (T* existing = slot.Get(); existing && existing != self) {
            engine::Log::Warning("Singletone is already exist - " + gameObject().name());
            // Deferred by the engine, but a component marked for destruction is no longer found.
            engine::Destroy(this);
            return;
        }
        slot = engine::Ref<T>(self);
    }

protected:
    Singleton() = default;
    Singleton(const Singleton& o) : engine::Component(o) {}

private:
    // One registered instance per world: worlds side by side each have their own.
    struct Registered {
        engine::Ref<T> ref;
    };
    static engine::Ref<T>& instance() { return engine::World::Current().Local<Registered>().ref; }
};

} // namespace Korvel
