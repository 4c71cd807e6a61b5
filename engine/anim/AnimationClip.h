#pragma once
// One animation of a state machine: a length, a loop flag, property tracks on objects of the
// animated hierarchy, and named events at marked times.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/AnimatedProperty.h"
#include "engine/tween/Ease.h"

namespace engine {

// How a track moves from one key to the next.
enum class KeyInterpolation { Linear, Step, Eased };

struct Keyframe {
    float time = 0;
    float value = 0;
    KeyInterpolation interpolation = KeyInterpolation::Linear; // towards the next key
    Ease ease = Ease::Linear;                                  // with KeyInterpolation::Eased
};

enum class TrackProperty {
    PositionX,
    PositionY,
    RotationZ,
    ScaleX,
    ScaleY,
    Active,
    ColorR,
    ColorG,
    ColorB,
    Alpha,
};

struct PropertyTrack {
    std::string path; // relative to the animator's object; empty for the object itself
    TrackProperty property = TrackProperty::PositionX;
    std::vector<Keyframe> keys; // sorted by time, at least one
};

struct AnimationEventMark {
    float time = 0;
    std::string name; // the operation called
};

class AnimationClip {
public:
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<PropertyTrack> tracks;
    std::vector<AnimationEventMark> events; // sorted by time
};

// The value at a time (before the first key: the first value; after the last: the last).
float EvaluateKeys(const std::vector<Keyframe>& keys, float time);
inline float EvaluateTrack(const PropertyTrack& track, float time) {
    return EvaluateKeys(track.keys, time);
}
// The channel a colour or opacity track drives.
bool ChannelOf(TrackProperty property, AnimatedChannel& channel);

} // namespace engine
