/*
 * Plays a runner's clips as a lead-in followed by a loop. Play picks the clips and delay for a
 * state and starts Sequence, which waits on a cancellation token before it switches to the loop.
 * The current state and the token source are shared by these methods: each accepted request
 * cancels the previous sequence before it records its own state.
 */
#include "runners/PlayerAnimation.h"

#include "engine/anim/SkeletonPlayer.h"
#include "engine/scene/GameObject.h"
#include "engine/task/Cancellation.h"

// The token source is not copied, so a copy takes over the state value but no running sequence.
PlayerAnimation::PlayerAnimation(const PlayerAnimation& o)
    : engine::Component(o), skeleton(o.skeleton), runDelay(o.runDelay), jumpDelay(o.jumpDelay),
      landingDelay(o.landingDelay), dieDelay(o.dieDelay), currentAnimationState(o.currentAnimationState) {}

// Defined here because the header only forward-declares the token source, and its unique_ptr needs
// the complete type to delete it.
PlayerAnimation::~PlayerAnimation() = default;

void PlayerAnimation::Awake() {
    if (!skeleton) skeleton = gameObject().GetComponentInChildren<engine::SkeletonPlayer>(true);
    PlayClip(StandIdle);
    currentAnimationState = AnimationState::Stand;
}

void PlayerAnimation::RemapReferences(const engine::CloneMap& map) {
    map.Apply(skeleton);
}

void PlayerAnimation::PlayClip(const char* name) {
    if (skeleton) skeleton->Play(name);
}

// Cancelling wakes the waiting Sequence, which then ends without its loop or callback. After a
// sequence has finished this only drops the source.
void PlayerAnimation::StopSequence() {
    if (sequenceCts_ && !sequenceCts_->IsCancellationRequested()) sequenceCts_->Cancel();
    sequenceCts_.reset();
}

// The state changes as soon as the lead-in starts, so repeating a request during it is ignored. A
// request that is ignored, or one for Stand, does not run its callback.
void PlayerAnimation::Play(AnimationState animationState, std::function<void()> callBack) {
    if (!gameObject().activeInHierarchy() || animationState == currentAnimationState) return;
    StopSequence();
    currentAnimationState = animationState;
    struct Steps {
        const char* lead;
        float delay;
        const char* loop;
        bool standAfter;
        bool runsCallBack;
    };
    Steps steps{};
    switch (animationState) {
    case AnimationState::Stand:
        PlayClip(StandIdle);
        return;
    case AnimationState::Run:
        steps = {RunStart, runDelay, RunIdle, false, true};
        break;
    case AnimationState::Jump:
        steps = {JumpStart, jumpDelay, JumpIdle, false, false};
        break;
    // With the default delay, JumpEnd plays for 0.25 seconds, then StandIdle starts, the state
    // becomes Stand and the callback runs.
    case AnimationState::Landing:
        steps = {JumpEnd, landingDelay, StandIdle, true, true};
        break;
    case AnimationState::Die:
        steps = {DieStart, dieDelay, DieIdle, false, true};
        break;
    }
    sequenceCts_ = std::make_unique<engine::CancellationTokenSource>();
    engine::CancellationToken token = sequenceCts_->Token();
    // Of the states that reach this point only Jump drops its callback.
    if (!steps.runsCallBack) callBack = {};
    StartRoutine([this, steps, callBack = std::move(callBack), token] {
        return Sequence(steps.lead, steps.delay, steps.loop, steps.standAfter, callBack, token);
    });
}

engine::Task<void> PlayerAnimation::Sequence(const char* lead, float delay, const char* loop, bool standAfter,
                                             std::function<void()> callBack,
                                             engine::CancellationToken token) {
    PlayClip(lead);
    try {
        co_await engine::WaitSeconds(delay, token);
    } catch (const engine::OperationCanceled&) {
        co_return;
    }
    PlayClip(loop);
    if (standAfter) currentAnimationState = AnimationState::Stand;
    // Runs last, when clip and state are settled, so the callback can itself request the next
    // animation.
    if (callBack) callBack();
}

void PlayerAnimation::SetStandAnimation() {
    StopSequence();
    PlayClip(StandIdle);
    currentAnimationState = AnimationState::Stand;
}
