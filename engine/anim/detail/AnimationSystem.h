#pragma once
// Advances every running animator and skeleton player of a world once per frame, in the animator
// phase. A world module: animators and skeleton players need it installed.
#include <cstddef>
#include <vector>

#include "engine/scene/Engine.h"

namespace engine {

class Animator;
class SkeletonPlayer;

class AnimationSystem : public WorldModule {
public:
    // The current world's animation.
    static AnimationSystem& Instance() { return World::Current().Get<AnimationSystem>(); }
    // Takes an animator or player out of the current world's system, when it has one.
    static void Leave(Animator* a);
    static void Leave(SkeletonPlayer* s);

    void Add(Animator* a);
    void Remove(Animator* a);
    void Add(SkeletonPlayer* s);
    void Remove(SkeletonPlayer* s);
    // The phase's work: game or real frame time by each one's update mode.
    void Update();
    std::size_t AnimatorCount() const;
    std::size_t SkeletonCount() const;

private:
    friend class World;
    explicit AnimationSystem(World& world);
    void Compact();

    // Entries leave as nullptr so an update in progress keeps its indices; Compact drops them.
    std::vector<Animator*> animators_;
    std::vector<SkeletonPlayer*> skeletons_;
    bool updating_ = false;
    FrameHook hook_;
};

} // namespace engine
