#pragma once
// Whether the game scene shows the debug button that opens the tuning panel: on in debug builds,
// off in release builds, and TUMBRA_DEBUG_BUTTON=1 or =0 decides either way.
#include <optional>
#include <string_view>

namespace Korvel::Tumbra::DebugButtonSetting {

inline constexpr const char* EnvironmentName = "TUMBRA_DEBUG_BUTTON";

// The build's own choice.
bool BuildDefault();
// "1"/"true"/"on" and "0"/"false"/"off"; anything else is no choice.
std::optional<bool> Parse(std::string_view text);
// The environment's choice when it makes one, else the build's.
bool IsOn();

} // namespace Korvel::Tumbra::DebugButtonSetting
