#pragma once
// The animation definitions of the content folder, read once and shared: state machines and
// skeletons by resource path ("anim/Door" -> data/anim/Door.json). A definition that
// is missing or broken is reported once with its file and field; users then get an empty machine or
// the placeholder skeleton, never an error.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/SkeletonData.h"
#include "engine/world/World.h"

namespace engine {

// A world module: a world reads its definitions once, and none of it is shared with other worlds.
class AnimationLibrary : public WorldModule {
public:
    // The current world's definitions.
    static AnimationLibrary& Instance() { return World::Current().Get<AnimationLibrary>(); }

    std::shared_ptr<const AnimatorController> Controller(const std::string& resourcePath);
    std::shared_ptr<const SkeletonData> Skeleton(const std::string& resourcePath);

    // Start-up check: reads every definition in <content>/anim, logs each problem as an error and
    // returns them. A file with "bones" is a skeleton, any other a state machine.
    std::vector<std::string> CheckAll();
    // Forgets what was read (tests that change the content folder).
    void Clear();

private:
    friend class World;
    explicit AnimationLibrary(World&) {}
    std::map<std::filesystem::path, std::shared_ptr<const AnimatorController>> controllers_;
    std::map<std::filesystem::path, std::shared_ptr<const SkeletonData>> skeletons_;
};

} // namespace engine
