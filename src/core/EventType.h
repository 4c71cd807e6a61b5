#pragma once
// The numbered in-game happenings that travel on the event bus, and the records they carry.
#include <cstdint>

#include "core/Enums.h"
#include "engine/scene/Object.h"

namespace Korvel::Tumbra {

class GroundDepth;

#define KORVEL_EVENT_TYPE(X)                                                                                 \
    X(ShowNextGround, 0)                                                                                     \
    X(CollisionGroundDepth, 1)                                                                               \
    X(HidePreviousGroundDepth, 2)                                                                            \
    X(DeadPlayer, 3)                                                                                         \
    X(UseItem, 4)                                                                                            \
    X(UseItemSKill, 5)                                                                                       \
    X(GetCoin, 6)                                                                                            \
    X(ResetGame, 7)                                                                                          \
    X(StartGame, 8)                                                                                          \
    X(GameOver, 9)                                                                                           \
    X(ContinueGame, 10)                                                                                      \
    X(RestartGame, 11)                                                                                       \
    X(ShowTutorial, 12)                                                                                      \
    X(EndTutorial, 13)
KORVEL_ENUM(EventType, KORVEL_EVENT_TYPE)

// The item the local runner picked up.
struct UseItemData {
    ItemType itemType = ItemType::None;
};

// The runner that died (0 is the local runner).
struct DeadPlayerData {
    int32_t id = 0;
};

// A runner touched a row other than the one it stood on.
struct CollisionGroundDepthData {
    int32_t id = 0;
    engine::Ref<GroundDepth> groundDepth;
    engine::Ref<GroundDepth> prevGroundDepth;
    DirectionType directionType = DirectionType::None;
};

} // namespace Korvel::Tumbra
