#pragma once
// Checks the authored course before anything is built: the content rules the map manager relies on,
// the characters and landing points of every stage, and that every stage is fair at the highest
// running speed of the configuration. Each problem names the file, the ground, the stage and the rule.
#include <string>
#include <vector>

#include "course/CourseLayout.h"

namespace Korvel::Tumbra {

class GameConfigData;
class PlayerConfigData;

// The jump of a runner as the configuration makes it.
struct JumpFigures {
    float airTime = 0;       // seconds from takeoff to landing on the same floor
    float length = 0;        // world units covered along the course meanwhile
    float apex = 0;          // highest point above the floor
    float thornClearing = 0; // length shortened at each end to stay above a thorn
    float topSpeed = 0;      // the highest running speed on the ground
};

JumpFigures ComputeJump(const CourseSettings& settings, const GameConfigData& game,
                        const PlayerConfigData& player);

// The map-type lists the map manager selects from while an item is in effect.
const std::vector<MapType>& GigantismMapTypes();
const std::vector<MapType>& BridgeMapTypes();

// All problems of the course; empty when it may be built.
std::vector<std::string> ValidateCourse(const CourseLayout& layout, const GameConfigData& game,
                                        const PlayerConfigData& player);

} // namespace Korvel::Tumbra
