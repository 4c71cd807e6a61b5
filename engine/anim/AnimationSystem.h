#pragma once
// Advances every running animator and skeleton player once per frame in the engine's animator phase.
// The phase hook is added on first use; an engine reset forgets every entry.
#include <cstddef>
#include <vector>

namespace engine {

class Animator;
class SkeletonPlayer;

class AnimationSystem {
public:
    static AnimationSystem& Instance();
    ~AnimationSystem();
    // Safe during program exit, when objects that outlive the system are torn down after it.
    static void Detach(Animator* a);
    static void Detach(SkeletonPlayer* s);

    void Add(Animator* a);
    void Remove(Animator* a);
    void Add(SkeletonPlayer* s);
    void Remove(SkeletonPlayer* s);
    // The phase's work: game or real frame time by each one's update mode.
    void Update();
    std::size_t AnimatorCount() const;
    std::size_t SkeletonCount() const;

private:
    AnimationSystem() = default;
    void EnsureHooked();
    void Compact();

    // Entries leave as nullptr so an update in progress keeps its indices; Compact drops them.
    std::vector<Animator*> animators_;
    std::vector<SkeletonPlayer*> skeletons_;
    bool hooked_ = false;
    bool updating_ = false;
};

} // namespace engine
