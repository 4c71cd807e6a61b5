/*
 * Small lookups over the layout data, shared by code that reads or checks a course.
 */
#include "course/CourseLayout.h"

#include <string_view>

namespace Korvel::Tumbra {

bool IsRowKind(char c) {
    // Repeats the RowKind values by hand, so a new kind must be added here too.
    return std::string_view("=_^J>th").find(c) != std::string_view::npos;
}

bool IsHazard(RowKind kind) {
    return kind == RowKind::Gap || kind == RowKind::Thorn;
}

// The first match wins; the pointer goes into grounds and dangles once that vector reallocates.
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
    return groundType;
}

} // namespace Korvel::Tumbra
