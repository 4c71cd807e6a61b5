#pragma once
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/world/World.h"

namespace engine {

// Runs every live tween of a world once per frame, after the update-phase tasks.
class TweenManager {
public:
    // The current world's tweens.
    static TweenManager& Instance() { return World::Current().tweens(); }
    void Add(std::shared_ptr<TweenCore> t);
    void Remove(const TweenCore* t);
    void Update(float gameDelta, float realDelta);
    int Kill(const void* targetKey, bool complete);
    int KillAll(bool complete = false);
    bool IsTweening(const void* targetKey) const;
    size_t Count() const { return tweens_.size(); }

private:
    friend class World;
    TweenManager() = default;
    std::vector<std::shared_ptr<TweenCore>> tweens_;
};

} // namespace engine
