#pragma once
// Plays named clips of a shape skeleton on an object (a drawn figure). Poses its bones in the animator
// phase; PosedShapes() gives the shapes in world space, which a SkeletonRenderer on the same object
// draws in the render pass.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/SkeletonData.h"
#include "engine/anim/detail/SkeletonPose.h"
#include "engine/scene/Component.h"

namespace engine {

class GameObject;

class SkeletonPlayer : public Component {
    TUMBRA_COMPONENT(SkeletonPlayer)

public:
    SkeletonPlayer() = default;
    // Loads the skeleton from a resource path such as "anim/walker_skeleton".
    explicit SkeletonPlayer(const std::string& skeletonResource);
    // The player with the SkeletonRenderer that draws it (colour, opacity and sorting order live there).
    static SkeletonPlayer& AddTo(GameObject& go, const std::string& skeletonResource);
    SkeletonPlayer(const SkeletonPlayer& o);
    ~SkeletonPlayer() override;

    // A missing or broken definition is reported once and drawn as a magenta box.
    void LoadSkeleton(const std::string& resourcePath);
    void SetSkeleton(std::shared_ptr<const SkeletonData> skeleton);
    const SkeletonData* skeleton() const { return skeleton_.get(); }

    // Makes the named clip current from its start with the clip's own loop flag, or the one given.
    // Asking again for the clip that is looping already keeps its phase, so repeated requests make no
    // hitch. An unknown name is logged once and changes nothing; returns whether the clip exists.
    bool Play(const std::string& clip);
    bool Play(const std::string& clip, bool loop);
    const std::string& currentClip() const { return clipName_; }
    bool loop() const { return loop_; }
    float time() const { return time_; }
    float clipLength() const;
    // True once the clip has played through its length (for a looping clip: once one pass is done).
    bool IsComplete() const;

    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s; }
    // Seconds over which a new clip takes over from the pose of the previous one.
    float mixDuration() const { return mixDuration_; }
    void SetMixDuration(float s) { mixDuration_ = s; }
    AnimatorUpdateMode updateMode() const { return updateMode_; }
    void SetUpdateMode(AnimatorUpdateMode m) { updateMode_ = m; }

    // Replaces one palette entry for this figure only (copies of one skeleton can wear other colours).
    void SetPaletteColor(const std::string& entry, Color color);

    // Moves the clip on by dt seconds (times the time scale) and poses the bones.
    void Advance(float dt);
    // The shapes at the current pose under the object's current world transform, in draw order.
    const std::vector<PosedShape>& PosedShapes();
    // World position of a bone's origin at the current pose (effects attach to the feet); the object's
    // position for an unknown bone.
    Vec2 BoneWorldPosition(const std::string& bone);

    void OnEnable() override;
    void OnDisable() override;

private:
    void ResolveColors();
    void Pose();
    Affine2 RootTransform() const;

    std::shared_ptr<const SkeletonData> skeleton_;
    std::string clipName_;
    const SkeletonClip* clip_ = nullptr;
    bool loop_ = false;
    float time_ = 0;
    float timeScale_ = 1;
    float mixDuration_ = 0.08f;
    float mixElapsed_ = 0;
    AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
    std::unordered_map<std::string, Color> paletteOverrides_;
    std::vector<Color> colors_;      // per shape, palette overrides applied
    std::vector<BoneLocal> locals_;  // the current pose
    std::vector<BoneLocal> mixFrom_; // the pose the current clip started from
    std::vector<BoneLocal> scratch_;
    std::vector<Affine2> world_;
    std::vector<PosedShape> posed_;
    std::vector<std::string> warned_;
};

} // namespace engine
