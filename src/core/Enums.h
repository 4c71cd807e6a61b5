#pragma once
// The enumerations shared by the game's subsystems. All are 32-bit, stored and compared by value.
#include "util/EnumTraits.h"

namespace Korvel::Tumbra {

// The travel direction of a runner and of a ground; the ring runs Right -> Up -> Left -> Down -> Right.
#define KORVEL_DIRECTION_TYPE(X) X(None, 0) X(Up, 1) X(Down, 2) X(Left, 3) X(Right, 4)
KORVEL_ENUM(DirectionType, KORVEL_DIRECTION_TYPE)

// The side of the play area a ground stands on (numbered differently from DirectionType).
#define KORVEL_GROUND_TYPE(X) X(Up, 0) X(Down, 1) X(Left, 2) X(Right, 3)
KORVEL_ENUM(GroundType, KORVEL_GROUND_TYPE)

// The kind of a stage.
#define KORVEL_MAP_TYPE(X)                                                                                   \
    X(None, 0)                                                                                               \
    X(OneLine, 1)                                                                                            \
    X(MovingWalk, 2)                                                                                         \
    X(DeadZone, 3)                                                                                           \
    X(FirstMap, 4)                                                                                           \
    X(JumpAndThorn, 5)                                                                                       \
    X(Thorn, 6)                                                                                              \
    X(JumpAndBridge, 7)                                                                                      \
    X(Bridge, 8)                                                                                             \
    X(Jump, 9)                                                                                               \
    X(Tutorial, 10)                                                                                          \
    X(ThornAndBridge, 11)
KORVEL_ENUM(MapType, KORVEL_MAP_TYPE)

#define KORVEL_MAP_ITEM_TYPE(X) X(None, 0) X(Thorn, 1) X(Jump, 2)
KORVEL_ENUM(MapItemType, KORVEL_MAP_ITEM_TYPE)

#define KORVEL_MAP_LEVEL(X) X(Level1, 0) X(Level2, 1) X(Level3, 2)
KORVEL_ENUM(MapLevel, KORVEL_MAP_LEVEL)

// None also means that no item is in effect.
#define KORVEL_ITEM_TYPE(X) X(None, 0) X(Gigantism, 1) X(Bridge, 2) X(FeverTime, 3)
KORVEL_ENUM(ItemType, KORVEL_ITEM_TYPE)

#define KORVEL_COIN_TYPE(X) X(Custom, 0) X(Fever, 1)
KORVEL_ENUM(CoinType, KORVEL_COIN_TYPE)

#define KORVEL_PLAYER_TYPE(X) X(Player, 0) X(AI, 1)
KORVEL_ENUM(PlayerType, KORVEL_PLAYER_TYPE)

#define KORVEL_PLAYER_STATE(X) X(Spawn, 0) X(Move, 1) X(Jump, 2) X(Dead, 3)
KORVEL_ENUM(PlayerState, KORVEL_PLAYER_STATE)

#define KORVEL_GAME_STATE(X) X(Ready, 0) X(Start, 1) X(End, 2)
KORVEL_ENUM(GameState, KORVEL_GAME_STATE)

// Object tags are compared as these names.
#define KORVEL_TAG_TYPE(X) X(None, 0) X(Player, 1) X(Ground, 2) X(GroundDepth, 3)
KORVEL_ENUM(TagType, KORVEL_TAG_TYPE)

} // namespace Korvel::Tumbra
