#include "course/CourseRunState.h"

#include <utility>
#include <vector>

#include "cloud/GlobalDataManager.h"
#include "core/GlobalManagerTable.h"
#include "core/InterfaceSlot.h"
#include "course/CourseRunner.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"

namespace Korvel::Tumbra {

namespace {
// The runners the searches found, kept per world: contact notices ask for them every step, and a
// search walks every component of the scene. A runner waiting in its pool, or renumbered, is no
// answer.
using KeptRunnerList = std::vector<std::pair<int32_t, detail::KeptFind<CourseRunner>>>;
KeptRunnerList& KeptRunners() {
    return engine::World::Current().Local<KeptRunnerList>();
}
} // namespace

CourseRunState* CourseRunState::Find() {
    return detail::InterfaceSlot<CourseRunState>::Find();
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
    auto& runners = KeptRunners();
    for (auto& [keptId, kept] : runners)
        if (keptId == id)
            if (CourseRunner* runner = kept.Get(); runner && runner->Id() == id) return runner;
    // A runner waiting in its pool keeps its place, to answer again when it comes back out under its
    // id; one destroyed or renumbered is dropped, so the list holds about the runners in the pools.
    std::erase_if(runners, [](const auto& entry) {
        const detail::KeptFind<CourseRunner>& kept = entry.second;
        return !kept.owner || kept.found->Id() != entry.first;
    });
    for (CourseRunner* runner : engine::SceneManager::Instance().FindObjectsOfType<CourseRunner>())
        if (runner->Id() == id) {
            runners.emplace_back(id, detail::KeptFind<CourseRunner>{});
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
    // A collider without a rigid body yields null here, though OnObject may still find a runner on
    // it.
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
