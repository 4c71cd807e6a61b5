#include "course/CourseRunState.h"

#include <utility>
#include <vector>

#include "cloud/GlobalDataManager.h"
#include "core/GlobalManagerTable.h"
#include "course/CourseRunner.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"

namespace Korvel::Tumbra {

namespace {
// What the searches found, kept per world: contact notices ask for these every step, and a search walks
// every component of the scene. A kept answer is a reference, which reads empty once its object is
// destroyed (with its scene, say); it is used only while the search would still find it, so a runner
// waiting in its pool, or renumbered, is no answer.
template <class T> struct Kept {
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
struct KeptAnswers {
    Kept<CourseRunState> state;
    std::vector<std::pair<int32_t, Kept<CourseRunner>>> runners;
};
KeptAnswers& Answers() {
    return engine::World::Current().Local<KeptAnswers>();
}
} // namespace

CourseRunState* CourseRunState::Find() {
    Kept<CourseRunState>& kept = Answers().state;
    if (CourseRunState* state = kept.Get()) return state;
    CourseRunState* state = engine::SceneManager::Instance().FindObjectOfType<CourseRunState>();
    kept.Keep(state);
    return state;
}

ItemType CourseRunState::ItemInEffect() {
    CourseRunState* state = Find();
    return state ? state->CurrentItemType() : ItemType::None;
}

int32_t CourseRunState::Rounds() {
    CourseRunState* state = Find();
    return state ? state->UserRoundCount() : 0;
}

CourseRunner* CourseRunState::FindRunner(int32_t id) {
    auto& runners = Answers().runners;
    for (auto& [keptId, kept] : runners)
        if (keptId == id)
            if (CourseRunner* runner = kept.Get(); runner && runner->Id() == id) return runner;
    // A runner waiting in its pool keeps its place, to answer again when it comes back out under its
    // id; one destroyed or renumbered is dropped, so the list holds about the runners in the pools.
    std::erase_if(runners, [](const auto& entry) {
        const Kept<CourseRunner>& kept = entry.second;
        return !kept.owner || kept.found->Id() != entry.first;
    });
    for (CourseRunner* runner : engine::SceneManager::Instance().FindObjectsOfType<CourseRunner>())
        if (runner->Id() == id) {
            runners.emplace_back(id, Kept<CourseRunner>{});
            runners.back().second.Keep(runner);
            return runner;
        }
    return nullptr;
}

bool CourseRunState::IsShowTutorial() {
    const GlobalDataManager* data = GlobalManagerTable::DataManager();
    return data && data->IsShowTutorial();
}

CourseRunner* CourseRunner::OnBody(const engine::Collider2D& collider) {
    engine::Rigidbody2D* body = collider.attachedRigidbody();
    return body ? body->gameObject().GetComponent<CourseRunner>() : nullptr;
}

CourseRunner* CourseRunner::OnObject(const engine::Collider2D& collider) {
    return collider.gameObject().GetComponent<CourseRunner>();
}

CourseRunner* CourseRunner::LocalPlayerOnBody(const engine::Collider2D& collider) {
    CourseRunner* runner = OnBody(collider);
    return runner && runner->IsLocalPlayer() ? runner : nullptr;
}

} // namespace Korvel::Tumbra
