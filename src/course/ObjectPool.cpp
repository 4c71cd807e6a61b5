/*
 * Looks after the pool's queues once the header's templates have filled them. A queue holds only
 * waiting copies; one that has been taken belongs to its user until enqueued again, so nothing
 * here reaches it. fresh_ remembers how template-made queues were filled, which lets a restore
 * rebuild them.
 */
#include "course/ObjectPool.h"

#include <algorithm>

namespace Korvel::Tumbra {

bool ObjectPool::IsCreated(const std::string& key) const {
    if (!objectPoolDict.contains(key)) return false;
    Utils::MakeLog(Utils::LogCategory::COMMON, key + " is already created");
    return true;
}

engine::Component* ObjectPool::TakeOldest(Queue& queue) {
    // Copies destroyed from outside are skipped rather than handed out.
    while (!queue.empty()) {
        engine::Component* c = queue.front().Get();
        queue.pop_front();
        if (c) return c;
    }
    return nullptr;
}

// Destroys the waiting copies only; those in use live on.
void ObjectPool::Remove(const std::string& key) {
    auto it = objectPoolDict.find(key);
    if (it == objectPoolDict.end()) {
        Utils::MakeLog(Utils::LogCategory::COMMON, key + " isn't contain dict");
        return;
    }
    for (auto& c : it->second)
        if (c) engine::Destroy(&c->gameObject());
    objectPoolDict.erase(it);
}

void ObjectPool::ClearAll(const std::string&) {
    if (objectPoolDict.empty()) {
        Utils::MakeLog(Utils::LogCategory::COMMON, "object pool dict count is 0");
        return;
    }
    objectPoolDict.clear();
}

void ObjectPool::RestoreAsInAFreshScene() {
    for (auto& [key, queue] : objectPoolDict) {
        // A queue made with 10 copies grows to 22 on the eighth take, and this brings it back to
        // 10. If the template is gone, it stays empty.
        if (auto fresh = fresh_.find(key); fresh != fresh_.end()) {
            for (const auto& copy : queue)
                if (copy) engine::Destroy(&copy->gameObject());
            queue.clear();
            fresh->second(queue);
            continue;
        }
        // Dead references must go first, because the sort dereferences every entry.
        std::erase_if(queue, [](const engine::Ref<engine::Component>& c) { return !c.Get(); });
        std::stable_sort(queue.begin(), queue.end(), [](const auto& a, const auto& b) {
            return a->gameObject().GetInstanceID() < b->gameObject().GetInstanceID();
        });
    }
}

int ObjectPool::Count(const std::string& key) const {
    auto it = objectPoolDict.find(key);
    return it == objectPoolDict.end() ? 0 : static_cast<int>(it->second.size());
}

} // namespace Korvel::Tumbra
