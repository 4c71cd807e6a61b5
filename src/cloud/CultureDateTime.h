#pragma once
// Date-time texts in the "en-US" general pattern, "6/1/2024 12:00:00 PM": the one culture the game
// writes and reads its stored times in.
#include <optional>
#include <string>

#include "util/Helper.h"

namespace Korvel {

struct CultureDateTime {
    static std::string Format(DateTime time);
    // Nothing unless the text is a date and time in that pattern.
    static std::optional<DateTime> Parse(const std::string& text);
    // 1/1/0001 12:00:00 AM: what a missing or unreadable time reads as.
    static DateTime Earliest() { return DateTime(std::chrono::sys_days(std::chrono::year{1} / 1 / 1)); }
};

} // namespace Korvel
