/*
 * Decides whether the debug button is on: a readable environment value wins over the build's
 * default.
 */
#include "ui/DebugButtonSetting.h"

#include <cstdlib>

namespace Korvel::Tumbra::DebugButtonSetting {

bool BuildDefault() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

// The match is exact and case-sensitive: "TRUE" or an empty value gives no choice, so IsOn falls
// back to the build.
std::optional<bool> Parse(std::string_view text) {
    if (text == "1" || text == "true" || text == "on") return true;
    if (text == "0" || text == "false" || text == "off") return false;
    return std::nullopt;
}

bool IsOn() {
    if (const char* value = std::getenv(EnvironmentName))
        if (auto choice = Parse(value)) return *choice;
    return BuildDefault();
}

} // namespace Korvel::Tumbra::DebugButtonSetting
