#pragma once
// The skeletal clips a runner shows for its states. A clip with a lead-in (run start, jump start,
// landing, die start) plays for its delay in game time before the loop that follows it; a new request
// cancels a lead-in in progress together with its callBack.
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/task/Task.h"

namespace engine {
class SkeletonPlayer;
class CancellationTokenSource;
} // namespace engine

class PlayerAnimation : public engine::Component {
    TUMBRA_COMPONENT(PlayerAnimation)
public:
    enum class AnimationState : int32_t { Stand = 0, Run = 1, Jump = 2, Landing = 3, Die = 4 };

    // The clip names the runner's skeleton data must hold.
    static constexpr const char* StandIdle = "StandIdle";
    static constexpr const char* RunIdle = "RunIdle";
    static constexpr const char* RunStart = "Runstart";
    static constexpr const char* JumpStart = "JumpStart";
    static constexpr const char* JumpIdle = "JumpIdle";
    static constexpr const char* JumpEnd = "JumpEnd";
    static constexpr const char* DieStart = "DieStart";
    static constexpr const char* DieIdle = "DieIdle";
    static constexpr const char* ClipNames[] = {StandIdle, RunIdle, RunStart, JumpStart,
                                                JumpIdle,  JumpEnd, DieStart, DieIdle};

    PlayerAnimation() = default;
    PlayerAnimation(const PlayerAnimation& o);
    ~PlayerAnimation() override;

    engine::SkeletonPlayer* skeleton = nullptr;
    float runDelay = 0.25f;
    float jumpDelay = 0.25f;
    float landingDelay = 0.25f;
    float dieDelay = 0.05f;

    // Nothing happens on an inactive runner or for the state already requested.
    void Play(AnimationState animationState, std::function<void()> callBack = {});
    // The standing pose without the checks of Play, also on an inactive runner.
    void SetStandAnimation();
    AnimationState CurrentAnimationState() const { return currentAnimationState; }

    void Awake() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void PlayClip(const char* name);
    void StopSequence();
    engine::Task<void> Sequence(const char* lead, float delay, const char* loop, bool standAfter,
                                std::function<void()> callBack, engine::CancellationToken token);

    AnimationState currentAnimationState = AnimationState::Stand;
    std::unique_ptr<engine::CancellationTokenSource> sequenceCts_;
};
