#pragma once
// A state machine definition shared by every animator that uses it: named states, each playing one
// clip, and the state entered when an animator is switched on.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

enum class AnimatorUpdateMode {
    Normal,       // game time: stops while the time scale is 0
    UnscaledTime, // real time: popups and curtains animate while the game is paused
};

struct AnimatorState {
    std::string name;
    std::int32_t hash = 0;
    float speed = 1;
    // Entered when a state that does not loop reaches its end (an opening that settles into its idle
    // state); -1 to stay on the last pose.
    int next = -1;
    AnimationClip clip;
};

struct AnimatorController {
    std::string name;   // the resource name it was loaded from
    std::string source; // the file, for messages
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    int defaultState = -1; // index into states; -1 when there are none
    std::vector<AnimatorState> states;

    // Index of the state with this identifier, or -1.
    int FindState(std::int32_t hash) const;
};

} // namespace engine
