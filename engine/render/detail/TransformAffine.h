#pragma once
// A transform's world pose as the affine map the painters draw with.
#include "engine/render/Affine2.h"

namespace engine {

class Transform;

// Local -> world map of the object, taken from where the transform puts its origin and unit axes, so
// parents' rotation, scale and shear all carry into it.
Affine2 LocalToWorldAffine(const Transform& t);

} // namespace engine
