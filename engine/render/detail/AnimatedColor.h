#pragma once
// The colour channels an animation track drives, shared by world renderers and UI graphics so both
// read an animated colour or opacity the same way.
#include "engine/anim/AnimatedProperty.h"
#include "engine/math/Vector.h"

namespace engine {

// Writes one animated channel into the colour; the alpha channel is the opacity.
void SetAnimatedColorChannel(Color& color, AnimatedChannel channel, float value);

} // namespace engine
