#pragma once
// One corner of a drawn triangle in output pixels (y down), laid out as SDL's vertex so batches go to
// the renderer without copying.
#include <cstdint>

#include "engine/math/Vector.h"

namespace engine {

struct Rgba8 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    static Rgba8 From(Color c);
};

struct Vertex {
    Vec2 position;
    Rgba8 color;
    Vec2 uv;
};

} // namespace engine
