/*
 * Overwrites the one float of the colour that the channel selects, without clamping; a channel
 * with no case here leaves the colour unchanged.
 */
#include "engine/render/detail/AnimatedColor.h"

namespace engine {

void SetAnimatedColorChannel(Color& color, AnimatedChannel channel, float value) {
    switch (channel) {
    case AnimatedChannel::ColorR:
        color.r = value;
        break;
    case AnimatedChannel::ColorG:
        color.g = value;
        break;
    case AnimatedChannel::ColorB:
        color.b = value;
        break;
    case AnimatedChannel::Alpha:
        color.a = value;
        break;
    }
}

} // namespace engine
