/*
 * Answers questions about the run and its runners by searching the scene or a collider at each
 * call. Nothing is cached, so callers see the present state. When no source is found they get
 * None, zero, false or null.
 */
#include "course/CourseRunState.h"

#include "cloud/GlobalDataManager.h"
#include "core/GlobalManagerTable.h"
#include "course/CourseRunner.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace Korvel::Tumbra {

CourseRunState* CourseRunState::Find() {
    return engine::SceneManager::Instance().FindObjectOfType<CourseRunState>();
}

ItemType CourseRunState::ItemInEffect() {
    CourseRunState* state = Find();
    return state ? state->CurrentItemType() : ItemType::None;
}

int32_t CourseRunState::Rounds() {
    CourseRunState* state = Find();
    return state ? state->UserRoundCount() : 0;
}

// Should two runners share an id, the first one found wins.
CourseRunner* CourseRunState::FindRunner(int32_t id) {
    for (CourseRunner* runner : engine::SceneManager::Instance().FindObjectsOfType<CourseRunner>())
        if (runner->Id() == id) return runner;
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
