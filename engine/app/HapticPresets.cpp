#include "engine/app/HapticPresets.h"

#include <array>

namespace engine {
namespace {

// Impacts differ by motor: rigid is a short sharp buzz of the light motor, soft a longer push of
// the heavy one; notifications last longer so they are told apart from a tap.
constexpr std::array<RumblePattern, 9> kPresets = {{
    {0x0000, 0x3000, 20},  // selection
    {0x4000, 0x8000, 120}, // success
    {0x6000, 0x6000, 180}, // warning
    {0x9000, 0x7000, 300}, // failure
    {0x2000, 0x5000, 40},  // light impact
    {0x5000, 0x8000, 60},  // medium impact
    {0xA000, 0xA000, 90},  // heavy impact
    {0x3000, 0xFFFF, 50},  // rigid impact
    {0x8000, 0x2000, 80},  // soft impact
}};

} // namespace

std::optional<RumblePattern> HapticPresetRumble(int preset) {
    if (preset < 0 || preset >= static_cast<int>(kPresets.size())) return std::nullopt;
    return kPresets[static_cast<std::size_t>(preset)];
}

} // namespace engine
