#pragma once
// The numbered vibration presets the game asks for, as controller rumble: selection 0, success 1,
// warning 2, failure 3, light impact 4, medium impact 5, heavy impact 6, rigid impact 7, soft
// impact 8; none (-1) and unknown numbers play nothing.
#include <cstdint>
#include <optional>

namespace engine {

struct RumblePattern {
    std::uint16_t lowFrequency;  // strength of the heavy motor, 0..65535
    std::uint16_t highFrequency; // strength of the light motor, 0..65535
    std::uint32_t milliseconds;
};

enum class HapticPreset : int {
    None = -1,
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
};

std::optional<RumblePattern> HapticPresetRumble(int preset);

} // namespace engine
