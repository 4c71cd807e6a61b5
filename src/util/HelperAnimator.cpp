// The animator helpers of Helper: what the popups and panels ask about a state machine's layer 0.
#include "engine/anim/Animator.h"
#include "util/Helper.h"

namespace Korvel {

bool Helper::IsCheckAnimationPlayingByName(engine::Animator* animator, const std::string& animName) {
    if (!animator) return false;
    return animator->GetCurrentAnimatorStateInfo(0).IsName(animName);
}

const engine::AnimationClip* Helper::AnimatorCurrentPlayAnimationClip(engine::Animator* animator) {
    if (!animator) return nullptr;
    auto clips = animator->GetCurrentAnimatorClipInfo(0);
    if (clips.empty()) return nullptr;
    return clips.front().clip;
}

std::optional<std::string> Helper::AnimatorCurrentPlayAnimationName(engine::Animator* animator) {
    const engine::AnimationClip* clip = AnimatorCurrentPlayAnimationClip(animator);
    if (!clip) return std::nullopt;
    return clip->name;
}

} // namespace Korvel
