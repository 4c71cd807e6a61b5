#pragma once
// A world for a run that no one watches: the standard modules with preferences in memory, no screen,
// no speakers, the simulated clock and an empty game scene. Replays and the tuning lab play in one,
// so nothing of theirs reaches the player's own data, window or sound, and worlds side by side on
// threads share nothing.
#include "common/Result.h"
#include "engine/world/World.h"
#include "flow/InGameScene.h"

namespace Korvel::Tumbra {

// The world must be current (engine::World::Scope).
void PrepareSealedWorld(engine::World& world, double tickSeconds, double drawFps);

// The game scene of a run on a prepared, seeded sealed world, for a player who has seen the tutorial
// or not. Fails, saying why, when the content cannot make the scene.
common::Result<InGameScene> BuildSealedRunScene(bool tutorialShown);

} // namespace Korvel::Tumbra
