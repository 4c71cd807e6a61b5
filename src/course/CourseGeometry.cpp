/*
 * Turns a ground type, a row and a height into positions, first in the ground's local frame and
 * then, for the half-turned grounds, in the world. The settings are held by reference, so they
 * must outlive the geometry object.
 */
#include "course/CourseGeometry.h"

namespace Korvel::Tumbra {

engine::Vec3 CourseGeometry::GroundPosition(GroundType groundType) const {
    // Half a cell beyond the side puts the floor exactly on the play area's edge: 20 rows of 0.5
    // give a half side of 5 and d = 5.25.
    const float d = HalfSide() + s_.cellSize / 2;
    switch (groundType) {
    case GroundType::Up:
        return {0, d, 0};
    case GroundType::Down:
        return {0, -d, 0};
    case GroundType::Left:
        return {-d, 0, 0};
    case GroundType::Right:
        return {d, 0, 0};
    }
    return {};
}

float CourseGeometry::GroundRotation(GroundType groundType) const {
    return groundType == GroundType::Up || groundType == GroundType::Left ? 180.0f : 0.0f;
}

int CourseGeometry::AlongAxis(GroundType groundType) {
    return groundType == GroundType::Up || groundType == GroundType::Down ? 0 : 1;
}

engine::Vec2 CourseGeometry::Inward(GroundType groundType) {
    return AlongAxis(groundType) == 0 ? engine::Vec2{0, 1} : engine::Vec2{-1, 0};
}

engine::Vec2 CourseGeometry::RowCenter(GroundType groundType, float row) const {
    float along = -HalfSide() + s_.cellSize / 2 + row * s_.cellSize;
    return AlongAxis(groundType) == 0 ? engine::Vec2{along, 0} : engine::Vec2{0, along};
}

engine::Vec2 CourseGeometry::AboveRow(GroundType groundType, float row, float height) const {
    return RowCenter(groundType, row) + Inward(groundType) * (s_.cellSize / 2 + height);
}

engine::Vec2 CourseGeometry::WorldAboveRow(GroundType groundType, float row, float height) const {
    engine::Vec2 local = AboveRow(groundType, row, height);
    // A half turn negates both axes. With the default settings, Up row 0 at height 0 goes from
    // (-4.75, 0.25) to (4.75, -0.25), then to world (4.75, 5).
    if (GroundRotation(groundType) != 0) local = -local;
    engine::Vec3 p = GroundPosition(groundType);
    return {p.x + local.x, p.y + local.y};
}

} // namespace Korvel::Tumbra
