/*
 * Reports enabled changes to the scene manager and ties routines to cancellation states on two
 * levels: one held by the owning object, one per component under it. RoutineState makes both on
 * demand, for StartRoutine and the destroy token alike. StopAllRoutines cancels the object's
 * state.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/task/Task.h"

#include <utility>

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform();
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (owner_) SceneManager::Instance().SetComponentEnabled({}, *this, on);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy();
}

bool Component::IsFindable(bool includeInactive) const {
    return owner_ && !destroyPending_ && (includeInactive || owner_->activeInHierarchy());
}

void Component::StartRoutine(const std::function<Task<void>()>& factory) {
    if (!owner_ || !owner_->activeInHierarchy()) return;
    RunInRoutine(RoutineState(), factory);
}

const std::shared_ptr<CancellationState>& Component::RoutineState() const {
    auto& objectState = owner_->routines_;
    if (!objectState) objectState = std::make_shared<CancellationState>();
    // After StopAllRoutines the object state is a new one, so the old parent no longer matches and
    // this component's state is rebuilt.
    if (!routines_ || routines_->parent != objectState)
        routines_ = std::make_shared<CancellationState>(objectState);
    return routines_;
}

void Component::StopAllRoutines() {
    if (!owner_ || !owner_->routines_) return;
    // Emptied before Cancel runs, so a routine started meanwhile gets a fresh state.
    std::exchange(owner_->routines_, nullptr)->Cancel();
}

CancellationToken Component::GetCancellationTokenOnDestroy() const {
    if (!owner_) {
        auto stopped = std::make_shared<CancellationState>();
        stopped->Cancel();
        return CancellationToken(std::move(stopped));
    }
    return CancellationToken(RoutineState());
}

} // namespace engine
