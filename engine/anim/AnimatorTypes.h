#pragma once
// What game code reads about an animator's current state and clip.
#include <cstdint>
#include <string>

#include "engine/anim/AnimationClip.h"

namespace engine {

struct AnimatorStateInfo {
    std::int32_t shortNameHash = 0; // hash of the state's name; 0 when nothing plays
    std::int32_t fullPathHash = 0;  // hash of "Base Layer.<name>"
    // Seconds played over the length: the integer part counts finished passes, and it keeps growing
    // past 1 on a state that does not loop, so "> 0.9" reads as "nearly or wholly done".
    float normalizedTime = 0;
    float length = 0;
    float speed = 1;
    bool loop = false;

    // True for the state's own name and for "Base Layer.<name>".
    bool IsName(const std::string& name) const;
};

struct AnimatorClipInfo {
    const AnimationClip* clip = nullptr;
    float weight = 1;
};

} // namespace engine
