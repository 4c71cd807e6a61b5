#pragma once
// Keyed queues of ready, inactive copies of effect and runner templates. A take hands out the oldest
// copy; when fewer than three remain, twenty more are made from the copy just taken, so objects are
// created in batches at most once per twenty takes and never one by one during play.
#include <cxxabi.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "core/Singleton.h"
#include "engine/scene/GameObject.h"
#include "util/Utils.h"

namespace Korvel::Tumbra {

namespace detail {
// The unqualified name of a pooled type, the key of a take that names none.
template <class T> std::string PoolTypeName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(T).name();
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}
} // namespace detail

class ObjectPool : public Singleton<ObjectPool> {
    TUMBRA_COMPONENT(ObjectPool)
public:
    static constexpr int minQueueCount = 3;
    static constexpr int createCount = 20;

    // count copies of obj under parent (the scene root when null), inactive, queued by key.
    template <class T>
    void CreateObjectPoolDict(const std::string& key, const engine::GameObject& obj,
                              engine::Transform* parent, int count) {
        if (IsCreated(key)) return;
        engine::Ref<engine::GameObject> original(const_cast<engine::GameObject*>(&obj));
        engine::Ref<engine::Transform> under(parent);
        fresh_[key] = [original, under, count](Queue& queue) {
            if (!original) return;
            for (int i = 0; i < count; ++i)
                AddCopy<T>(queue, *original, under.Get());
        };
        Queue queue;
        fresh_[key](queue);
        objectPoolDict.emplace(key, std::move(queue));
    }

    // Queues every T found on parent and below (inactive ones included), unchanged.
    template <class T> void AddAlreadyCreatedPoolObject(const std::string& key, engine::GameObject& parent) {
        if (IsCreated(key)) return;
        Queue queue;
        for (T* component : parent.GetComponentsInChildren<T>(true))
            queue.emplace_back(AsComponent(component));
        objectPoolDict.emplace(key, std::move(queue));
    }

    // The oldest copy, still inactive; nullptr (with a message) for an unknown key or an empty queue.
    template <class T> T* Dequeue(std::string key) {
        if (key.empty()) key = detail::PoolTypeName<T>();
        auto it = objectPoolDict.find(key);
        if (it == objectPoolDict.end()) {
            Utils::MakeLog(Utils::LogCategory::COMMON, key + " isn't contain");
            return nullptr;
        }
        Queue& queue = it->second;
        engine::Component* taken = TakeOldest(queue);
        if (!taken) {
            Utils::MakeLog(Utils::LogCategory::COMMON, key + " is empty");
            return nullptr;
        }
        if (static_cast<int>(queue.size()) < minQueueCount) {
            engine::Transform* parent = taken->transform().parent();
            if (!parent) parent = &transform();
            for (int i = 0; i < createCount; ++i)
                AddCopy<T>(queue, taken->gameObject(), parent);
        }
        return dynamic_cast<T*>(taken);
    }

    template <class T> void Enqueue(const std::string& key, T* component) {
        auto it = objectPoolDict.find(key);
        if (it == objectPoolDict.end()) {
            Utils::MakeLog(Utils::LogCategory::COMMON, key + " isn't contain");
            return;
        }
        engine::Component* c = AsComponent(component);
        if (!c) return;
        c->gameObject().SetActive(false);
        it->second.emplace_back(c);
    }

    void Remove(const std::string& key);
    void ClearAll(const std::string& key);

    // Every queue as a fresh scene has it: the copies made from a template are made anew (a copy used
    // in an earlier run keeps what happened to it, and a queue that grew hands out copies at other
    // takes), the others put back in the order they were made. A run after Home then takes the same
    // copies at the same takes as the same run replayed from a fresh scene.
    void RestoreAsInAFreshScene();

    // Copies waiting under the key (0 for an unknown key).
    int Count(const std::string& key) const;

private:
    using Queue = std::deque<engine::Ref<engine::Component>>;

    bool IsCreated(const std::string& key) const;
    static engine::Component* TakeOldest(Queue& queue);
    template <class T> static engine::Component* AsComponent(T* component) {
        return dynamic_cast<engine::Component*>(component);
    }
    template <class T>
    static void AddCopy(Queue& queue, const engine::GameObject& original, engine::Transform* parent) {
        engine::GameObject& copy = engine::Instantiate(original, parent);
        copy.SetActive(false);
        if (T* component = copy.GetComponent<T>()) queue.emplace_back(AsComponent(component));
    }

    std::map<std::string, Queue> objectPoolDict;
    // How each queue made from a template is filled in a fresh scene.
    std::map<std::string, std::function<void(Queue&)>> fresh_;
};

} // namespace Korvel::Tumbra
