#pragma once
// A pooled effect the course shows, such as the burst of a jump pad. The runners' effect classes
// implement it; the pad takes one from the object pool and shows it.
#include "engine/math/Vector.h"

namespace Korvel::Tumbra {

class ParticleEffect {
public:
    virtual ~ParticleEffect() = default;
    // World position and Euler angles in degrees.
    virtual void Show(engine::Vec3 position, engine::Vec3 rotation) = 0;
};

} // namespace Korvel::Tumbra
