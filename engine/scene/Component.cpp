#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/task/Task.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (owner_) SceneManager::Instance().SetComponentEnabled(*this, on);
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

void Component::StartRoutine(const std::function<Task<void>()>& factory) {
    if (!owner_ || !owner_->activeInHierarchy()) return;
    if (!owner_->routines_) owner_->routines_ = std::make_shared<CancellationState>();
    RunInRoutine(owner_->routines_, factory);
}

void Component::StopAllRoutines() {
    if (!owner_ || !owner_->routines_) return;
    owner_->routines_->cancelled = true;
    owner_->routines_.reset();
    TaskScheduler::Instance().OnCancelled();
}

CancellationToken Component::GetCancellationTokenOnDestroy() const {
    if (!owner_) return CancellationToken(std::make_shared<CancellationState>(CancellationState{true, nullptr}));
    if (!owner_->routines_) owner_->routines_ = std::make_shared<CancellationState>();
    return CancellationToken(owner_->routines_);
}

} // namespace engine
