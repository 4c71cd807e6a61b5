#pragma once
// The modules of test and benchmark worlds.
#include "engine/math/Vector.h"
#include "engine/world/StandardModules.h"
#include "engine/world/World.h"

namespace enginetest {
// The game's portrait design, which the UI tests lay their elements out in.
inline constexpr engine::Vec2 kDesignSize{1080, 1920};

// Every module, as the game has them.
inline void InstallAll(engine::World& world) {
    engine::InstallStandardModules(world, kDesignSize);
}
} // namespace enginetest
