#pragma once
// How a panel comes on screen: its animation state machine plays its entry state (Animator), or it
// simply appears (None) and its completion action runs at once.
#include <cstdint>

namespace Korvel::Tumbra {

enum class PanelBeginAnimationType : std::int32_t {
    Animator = 0,
    None = 1,
};

} // namespace Korvel::Tumbra
