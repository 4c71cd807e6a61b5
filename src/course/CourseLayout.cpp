/*
 * Answers questions about row characters from the hazard table, so the table decides which
 * characters are valid, and looks up grounds by side.
 */
#include "course/CourseLayout.h"

#include "course/HazardTable.h"

namespace Korvel::Tumbra {

bool IsRowKind(char c) {
    return FindHazardRow(c) != nullptr;
}

bool IsHazard(RowKind kind) {
    return HazardRowOf(static_cast<char>(kind)).hazard;
}

// Returns the first match, or null; the pointer goes into the grounds vector and is lost when that
// grows.
const GroundLayout* CourseLayout::FindGround(GroundType groundType) const {
    for (auto& g : grounds)
        if (g.groundType == groundType) return &g;
    return nullptr;
}

GroundType OppositeGround(GroundType groundType) {
    switch (groundType) {
    case GroundType::Up:
        return GroundType::Down;
    case GroundType::Down:
        return GroundType::Up;
    case GroundType::Left:
        return GroundType::Right;
    case GroundType::Right:
        return GroundType::Left;
    }
    // A value outside the four sides comes back unchanged.
    return groundType;
}

} // namespace Korvel::Tumbra
