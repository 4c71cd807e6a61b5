#pragma once
// How the course is drawn: shapes in the shared style's colours, each piece readable at phone size by
// its shape as well as its colour (square tiles, pointed thorns, a spring with a chevron, striped
// walkways, planks, round coins, badges for the items).
#include "core/Enums.h"
#include "engine/math/Vector.h"

namespace engine {
class GameObject;
}

namespace Korvel::Tumbra {

class CourseLook {
public:
    // Sorting orders, back to front.
    static constexpr int kBackdrop = -20;
    static constexpr int kCells = 0;
    static constexpr int kDevices = 2;
    static constexpr int kCoins = 4;
    static constexpr int kItems = 6;

    // along and inward are the ground's local running and floor-to-middle directions.
    static void Cell(engine::GameObject& cell, float size, engine::Vec2 along, engine::Vec2 inward,
                     bool walkway);
    static void Thorn(engine::GameObject& scaler, float width, float height, engine::Vec2 along,
                      engine::Vec2 inward);
    static void Pad(engine::GameObject& pad, float width, engine::Vec2 along, engine::Vec2 inward);
    static void Plank(engine::GameObject& plank, float length, float thickness, engine::Vec2 along,
                      engine::Vec2 inward);
    static void Coin(engine::GameObject& image, engine::GameObject& burst, float size);
    static void Item(engine::GameObject& itemObj, ItemType itemType, float size);
    static void Backdrop(engine::GameObject& backdrop, float halfSide);
    static void FeverBackground(engine::GameObject& background, float halfSide);
};

} // namespace Korvel::Tumbra
