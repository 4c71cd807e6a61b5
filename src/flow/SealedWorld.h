#pragma once
// A world for a run that no one watches: the standard modules with preferences in memory, no screen,
// no speakers, the simulated clock and an empty game scene. Replays and the tuning lab play in one,
// so nothing of theirs reaches the player's own data, window or sound, and worlds side by side on
// threads share nothing.
#include "engine/world/World.h"

namespace Korvel::Tumbra {

// The world must be current (engine::World::Scope).
void PrepareSealedWorld(engine::World& world, double tickSeconds, double drawFps);

} // namespace Korvel::Tumbra
