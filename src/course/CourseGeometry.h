#pragma once
// Where the grounds of the square course stand. Each ground object sits just outside its side of the
// play area; the top and left ones are turned half round, so on every ground the rows run along the
// local axis in running order, cells arrive and leave on the outer side, and the floor faces the
// middle of the square.
#include "core/Enums.h"
#include "course/CourseLayout.h"
#include "engine/math/Vector.h"

namespace Korvel::Tumbra {

class CourseGeometry {
public:
    explicit CourseGeometry(const CourseSettings& settings) : s_(settings) {}

    float HalfSide() const { return static_cast<float>(s_.rows) * s_.cellSize / 2; }
    engine::Vec3 GroundPosition(GroundType groundType) const;
    float GroundRotation(GroundType groundType) const;
    // Local axis the rows follow: 0 for x (Up and Down grounds), 1 for y (Left and Right).
    static int AlongAxis(GroundType groundType);
    // Unit vector, in the ground's local frame, from the floor toward the middle of the square.
    static engine::Vec2 Inward(GroundType groundType);
    // Local centre of a row's cell, and a point height above the floor over a row (local and world).
    engine::Vec2 RowCenter(GroundType groundType, float row) const;
    engine::Vec2 AboveRow(GroundType groundType, float row, float height) const;
    engine::Vec2 WorldAboveRow(GroundType groundType, float row, float height) const;

private:
    const CourseSettings& s_;
};

} // namespace Korvel::Tumbra
