#pragma once
// What the runners ask of the run that drives them: the pull toward the ground of a running direction,
// and a word each time the local runner turns onto the next ground. The game flow answers; without
// one in the scene a runner feels no pull and its turns count for nothing.
#include "core/Enums.h"
#include "engine/math/Vector.h"

namespace Korvel::Tumbra {

class RunnerFlow {
public:
    virtual ~RunnerFlow() = default;
    // Zero vector, with an error line, for a direction outside the four.
    virtual engine::Vec2 GetGravity(DirectionType directionType) const = 0;
    // The local runner reached the next ground: one round more.
    virtual void UpdateRound() = 0;

    // The first active component that implements it, or nullptr.
    static RunnerFlow* Find();
};

} // namespace Korvel::Tumbra
