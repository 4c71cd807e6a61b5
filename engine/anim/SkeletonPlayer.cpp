/*
 * Keeps a clip clock for one skeleton and turns it into bone poses. Play picks a clip and
 * snapshots the current pose, Advance moves the clock and calls Pose, and Pose samples the clip
 * into locals_ and blends in the snapshot while the mix lasts. PosedShapes and BoneWorldPosition
 * apply the object's transform to locals_ at the moment of the call. The clip pointer comes from
 * the shared skeleton, so the two must change together.
 */
#include "engine/anim/SkeletonPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/SkeletonRenderer.h"
#include "engine/log/Log.h"
#include "engine/render/detail/TransformAffine.h"
#include "engine/scene/GameObject.h"

namespace engine {

SkeletonPlayer::SkeletonPlayer(const std::string& skeletonResource) {
    LoadSkeleton(skeletonResource);
}

// The copy shares the skeleton, so clip_ stays valid. Starting mixElapsed_ at the full duration
// keeps it from blending from a snapshot it has not copied.
SkeletonPlayer::SkeletonPlayer(const SkeletonPlayer& o)
    : Component(o), skeleton_(o.skeleton_), clipName_(o.clipName_), clip_(o.clip_), loop_(o.loop_),
      time_(o.time_), timeScale_(o.timeScale_), mixDuration_(o.mixDuration_), mixElapsed_(o.mixDuration_),
      updateMode_(o.updateMode_), paletteOverrides_(o.paletteOverrides_), colors_(o.colors_),
      locals_(o.locals_) {}

SkeletonPlayer& SkeletonPlayer::AddTo(GameObject& go, const std::string& skeletonResource) {
    auto& player = go.AddComponent<SkeletonPlayer>(skeletonResource);
    if (!go.GetComponent<SkeletonRenderer>()) go.AddComponent<SkeletonRenderer>();
    return player;
}

SkeletonPlayer::~SkeletonPlayer() {
    AnimationSystem::Leave(this);
}

void SkeletonPlayer::LoadSkeleton(const std::string& resourcePath) {
    SetSkeleton(AnimationLibrary::Instance().Skeleton(resourcePath));
}

void SkeletonPlayer::SetSkeleton(std::shared_ptr<const SkeletonData> skeleton) {
    skeleton_ = std::move(skeleton);
    // The old clip belongs to the old skeleton, so it is dropped before the same name is looked up
    // in the new one; time_ carries on.
    clip_ = nullptr;
    if (skeleton_ && !clipName_.empty()) clip_ = skeleton_->FindClip(clipName_);
    mixElapsed_ = mixDuration_;
    ResolveColors();
    Pose();
}

bool SkeletonPlayer::Play(const std::string& clip) {
    const SkeletonClip* c = skeleton_ ? skeleton_->FindClip(clip) : nullptr;
    return Play(clip, c ? c->loop : false);
}

bool SkeletonPlayer::Play(const std::string& clip, bool loop) {
    const SkeletonClip* c = skeleton_ ? skeleton_->FindClip(clip) : nullptr;
    if (!c) {
        // A placeholder stands in for every clip: its absence was reported when it was loaded.
        if (skeleton_ && skeleton_->placeholder) {
            clipName_ = clip;
            loop_ = loop;
            time_ = 0;
            return false;
        }
        if (std::find(warned_.begin(), warned_.end(), clip) == warned_.end()) {
            warned_.push_back(clip);
            Log::Warning("SkeletonPlayer on '" + gameObject().name() + "': no clip \"" + clip + "\" in " +
                         (skeleton_ ? "'" + skeleton_->name + "'" : "an empty skeleton"));
        }
        return false;
    }
    if (c == clip_ && loop && loop_) return true;
    // The snapshot is the pose on show, even one that is half mixed, so a quick change of clip
    // does not jump. A figure with no pose yet skips the mix.
    mixFrom_ = locals_;
    mixElapsed_ = mixFrom_.empty() ? mixDuration_ : 0;
    clip_ = c;
    clipName_ = clip;
    loop_ = loop;
    time_ = 0;
    return true;
}

float SkeletonPlayer::clipLength() const {
    return clip_ ? clip_->length : 0;
}

bool SkeletonPlayer::IsComplete() const {
    return clip_ && time_ >= clip_->length;
}

void SkeletonPlayer::SetPaletteColor(const std::string& entry, Color color) {
    paletteOverrides_[entry] = color;
    ResolveColors();
}

void SkeletonPlayer::ResolveColors() {
    colors_.clear();
    if (!skeleton_) return;
    // colors_ runs parallel to the skeleton's shapes, so it must be rebuilt whenever the skeleton
    // or an override changes.
    for (const auto& s : skeleton_->shapes) {
        auto it = paletteOverrides_.find(s.color);
        colors_.push_back(it != paletteOverrides_.end() ? it->second : skeleton_->PaletteColor(s.color));
    }
}

void SkeletonPlayer::Advance(float dt) {
    if (!skeleton_) return;
    // A negative product counts as 0, so the clip never runs backwards.
    float step = std::max(0.0f, dt * timeScale_);
    // An endless step would leave the clip time at infinity, which no key range holds.
    if (!std::isfinite(step)) step = 0;
    time_ += step;
    mixElapsed_ += step;
    Pose();
}

void SkeletonPlayer::Pose() {
    if (!skeleton_) return;
    float t = 0;
    // time_ itself is not wrapped: at 2.5 s in a 1 s clip, a loop samples 0.5 and a one-shot holds
    // at 1. A zero length samples 0, which keeps fmod from dividing by zero.
    if (clip_ && clip_->length > 0)
        t = loop_ ? std::fmod(time_, clip_->length) : std::min(time_, clip_->length);
    SampleClip(*skeleton_, clip_, t, locals_);
    // At 0.02 s into a mix of 0.08 s the blend gets 0.25. The size check skips a snapshot with
    // another bone count.
    if (mixElapsed_ < mixDuration_ && mixFrom_.size() == locals_.size())
        BlendPose(locals_, mixFrom_, mixElapsed_ / mixDuration_);
}

Affine2 SkeletonPlayer::RootTransform() const {
    return LocalToWorldAffine(transform());
}

const std::vector<PosedShape>& SkeletonPlayer::PosedShapes() {
    posed_.clear();
    if (!skeleton_) return posed_;
    if (locals_.size() != skeleton_->bones.size()) Pose();
    ComputeWorld(*skeleton_, locals_, RootTransform(), world_);
    PoseShapes(*skeleton_, world_, clipName_, colors_, posed_);
    return posed_;
}

Vec2 SkeletonPlayer::BoneWorldPosition(const std::string& bone) {
    int index = skeleton_ ? skeleton_->FindBone(bone) : -1;
    if (index < 0) return transform().position();
    if (locals_.size() != skeleton_->bones.size()) Pose();
    ComputeWorld(*skeleton_, locals_, RootTransform(), world_);
    return world_[index].Apply({0, 0});
}

void SkeletonPlayer::OnEnable() {
    AnimationSystem::Instance().Add(this);
}

void SkeletonPlayer::OnDisable() {
    AnimationSystem::Leave(this);
}

} // namespace engine
