#pragma once
// The course types the runners use: the row a runner stands on, the object pool of runners and
// effects, and the map manager's jump-pad steps. While the course library is not part of the build,
// small stand-ins with the same names and operations take their place; they disappear by themselves
// once the course's own headers exist.
#include <deque>
#include <string>
#include <unordered_map>

#include "core/Enums.h"
#include "core/Singleton.h"
#include "engine/math/Vector.h"
#include "engine/scene/GameObject.h"
#include "util/Utils.h"

#if __has_include("course/GroundDepth.h")
#include "course/GroundDepth.h"
#else
namespace Korvel::Tumbra {
// A row of the course: runners only need its identity.
class GroundDepth : public engine::Component {
    TUMBRA_COMPONENT(GroundDepth)
};
} // namespace Korvel::Tumbra
#endif

#if __has_include("course/MapManager.h")
#include "course/MapManager.h"
#else
namespace Korvel::Tumbra {
// The map's operations the runners and the game flow call; without a course there is nothing to lay out.
class MapManager : public engine::Component {
    TUMBRA_COMPONENT(MapManager)
public:
    engine::GameObject* feverTimeBGObj = nullptr;
    void ShowGroundStageByJump(DirectionType, engine::Vec3) {}
    void HideGroundStage(DirectionType) {}
    void ShowFirstMap() {}
    void ResetMap() {}
    void HideAllItem() {}
    void OnUseItem(ItemType) {}
    void CompleteUseItem(ItemType) {}
};
} // namespace Korvel::Tumbra
#endif

#if __has_include("course/CoinController.h")
#include "course/CoinController.h"
#else
namespace Korvel::Tumbra {
class CoinController : public Singleton<CoinController> {
    TUMBRA_COMPONENT(CoinController)
public:
    void DisableAllCoin() {}
};
} // namespace Korvel::Tumbra
#endif

#if __has_include("course/ObjectPool.h")
#include "course/ObjectPool.h"
#else
namespace Korvel::Tumbra {
// Inactive copies of templates by key: take the oldest, give back, grow by 20 when fewer than 3 remain.
class ObjectPool : public Singleton<ObjectPool> {
    TUMBRA_COMPONENT(ObjectPool)
public:
    template <class T>
    void CreateObjectPoolDict(const std::string& key, const engine::GameObject& obj, engine::Transform* parent,
                              int count) {
        if (objectPoolDict.count(key)) {
            Utils::MakeLog(Utils::LogCategory::COMMON, key + " is already created");
            return;
        }
        auto& queue = objectPoolDict[key];
        for (int i = 0; i < count; ++i) queue.push_back(MakeCopy<T>(obj, parent));
    }
    template <class T> T* Dequeue(std::string key) {
        auto it = objectPoolDict.find(key);
        if (it == objectPoolDict.end() || it->second.empty()) {
            Utils::MakeLog(Utils::LogCategory::COMMON, key + " isn't contain");
            return nullptr;
        }
        auto& queue = it->second;
        engine::Ref<engine::Component> taken = queue.front();
        queue.pop_front();
        T* component = dynamic_cast<T*>(taken.Get());
        if (!component) return nullptr;
        if (queue.size() < minQueueCount) {
            engine::Transform* parent = component->transform().parent();
            if (!parent) parent = &transform();
            for (int i = 0; i < createCount; ++i) queue.push_back(MakeCopy<T>(component->gameObject(), parent));
        }
        return component;
    }
    template <class T> void Enqueue(const std::string& key, T* component) {
        auto it = objectPoolDict.find(key);
        if (it == objectPoolDict.end() || !component) {
            Utils::MakeLog(Utils::LogCategory::COMMON, key + " isn't contain");
            return;
        }
        component->gameObject().SetActive(false);
        it->second.push_back(engine::Ref<engine::Component>(component));
    }
    size_t Count(const std::string& key) const {
        auto it = objectPoolDict.find(key);
        return it == objectPoolDict.end() ? 0 : it->second.size();
    }

private:
    template <class T> static engine::Ref<engine::Component> MakeCopy(const engine::GameObject& obj, engine::Transform* parent) {
        engine::GameObject& copy = engine::Instantiate(obj, parent);
        copy.SetActive(false);
        return engine::Ref<engine::Component>(copy.GetComponent<T>());
    }
    static constexpr size_t minQueueCount = 3;
    static constexpr int createCount = 20;
    std::unordered_map<std::string, std::deque<engine::Ref<engine::Component>>> objectPoolDict;
};
} // namespace Korvel::Tumbra
#endif
