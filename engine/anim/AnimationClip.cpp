/*
 * Samples keyframes at a time and maps track properties to the colour and opacity channels of
 * AnimatedProperty. EvaluateKeys relies on keys sorted by time; it settles the ends first, then
 * blends the two keys around the time.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

namespace engine {

float EvaluateKeys(const std::vector<Keyframe>& keys, float time) {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key strictly later than time. The returns above guarantee that it exists and
    // has a key before it. With keys at 0, 1, 1 and 2, time 1 starts from the second key at 1, so
    // equal times make a jump.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    float span = b.time - a.time;
    // A step key holds its value until the next key's time; the span check protects the division
    // below.
    if (span <= 0 || a.interpolation == KeyInterpolation::Step) return a.value;
    float t = (time - a.time) / span;
    if (a.interpolation == KeyInterpolation::Eased) t = Evaluate(a.ease, t);
    return a.value + (b.value - a.value) * t;
}

bool ChannelOf(TrackProperty property, AnimatedChannel& channel) {
    switch (property) {
    case TrackProperty::ColorR:
        channel = AnimatedChannel::ColorR;
        return true;
    case TrackProperty::ColorG:
        channel = AnimatedChannel::ColorG;
        return true;
    case TrackProperty::ColorB:
        channel = AnimatedChannel::ColorB;
        return true;
    case TrackProperty::Alpha:
        channel = AnimatedChannel::Alpha;
        return true;
    default:
        // Position, rotation, scale and active have no channel, and the caller's variable is left
        // as it was.
        return false;
    }
}

} // namespace engine
