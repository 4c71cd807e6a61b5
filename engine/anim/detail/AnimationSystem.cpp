/*
 * Holds raw pointers to animators and skeleton players and advances them from a hook on the frame
 * loop's animator phase. Removal only blanks a slot, Update skips blanks, and Compact erases them
 * after both lists have run, so entries can come and go while an Advance call is running.
 */
#include "engine/anim/detail/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonPlayer.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
// Returns null when there is no world or the world has no such module, in which case Leave does
// nothing.
AnimationSystem* Current() {
    World* w = World::TryCurrent();
    return w ? w->Find<AnimationSystem>() : nullptr;
}
} // namespace

AnimationSystem::AnimationSystem(World& world)
    : hook_(world.loop().AddHook(FramePhase::Animators, [this] { Update(); })) {}

void AnimationSystem::Leave(Animator* a) {
    if (AnimationSystem* s = Current()) s->Remove(a);
}

void AnimationSystem::Leave(SkeletonPlayer* s) {
    if (AnimationSystem* system = Current()) system->Remove(s);
}

void AnimationSystem::Add(Animator* a) {
    // An entry removed and added again during one update gets a new slot at the end, since its old
    // one is already blank.
    if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) animators_.push_back(a);
}

void AnimationSystem::Remove(Animator* a) {
    auto it = std::find(animators_.begin(), animators_.end(), a);
    if (it != animators_.end()) *it = nullptr;
}

void AnimationSystem::Add(SkeletonPlayer* s) {
    if (std::find(skeletons_.begin(), skeletons_.end(), s) == skeletons_.end()) skeletons_.push_back(s);
}

void AnimationSystem::Remove(SkeletonPlayer* s) {
    auto it = std::find(skeletons_.begin(), skeletons_.end(), s);
    if (it != skeletons_.end()) *it = nullptr;
}

void AnimationSystem::Update() {
    // A nested call would advance entries twice and compact the lists under the outer loop.
    if (updating_) return;
    updating_ = true;
    float game = Time::deltaTime();
    float real = Time::unscaledDeltaTime();
    // Animators started by an event this frame wait for the next one.
    size_t count = animators_.size();
    for (size_t i = 0; i < count; ++i)
        if (Animator* a = animators_[i])
            a->Advance(a->updateMode() == AnimatorUpdateMode::UnscaledTime ? real : game);
    // Counted after the animators have run, so a player added by one of them still advances in
    // this frame.
    count = skeletons_.size();
    for (size_t i = 0; i < count; ++i)
        if (SkeletonPlayer* s = skeletons_[i])
            s->Advance(s->updateMode() == AnimatorUpdateMode::UnscaledTime ? real : game);
    updating_ = false;
    Compact();
}

void AnimationSystem::Compact() {
    std::erase(animators_, nullptr);
    std::erase(skeletons_, nullptr);
}

size_t AnimationSystem::AnimatorCount() const {
    return static_cast<size_t>(
        std::count_if(animators_.begin(), animators_.end(), [](auto* a) { return a; }));
}

size_t AnimationSystem::SkeletonCount() const {
    return static_cast<size_t>(
        std::count_if(skeletons_.begin(), skeletons_.end(), [](auto* s) { return s; }));
}

} // namespace engine
