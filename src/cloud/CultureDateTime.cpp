/*
 * Converts between a time and its "en-US" text, using no locale of the device. Format drops
 * fractions of a second, so a time read back may be slightly earlier than the one written.
 */
#include "cloud/CultureDateTime.h"

#include <cstdio>

namespace Korvel {

std::string CultureDateTime::Format(DateTime time) {
    using namespace std::chrono;
    // Rounding down, not toward zero, keeps the time of day non-negative for dates before 1970.
    const auto day = floor<days>(time);
    const year_month_day ymd(day);
    const hh_mm_ss<seconds> clock(floor<seconds>(time - day));
    const int hour = static_cast<int>(clock.hours().count());
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%u/%u/%d %d:%02d:%02d %s", static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()), hour12,
                  static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()),
                  hour < 12 ? "AM" : "PM");
    return text;
}

std::optional<DateTime> CultureDateTime::Parse(const std::string& text) {
    using namespace std::chrono;
    unsigned month = 0, dayOfMonth = 0;
    int yearNumber = 0, hour = 0, minute = 0, second = 0, consumed = 0;
    char half[3] = {};
    // The %n is not counted among the seven conversions; it stores how much was read, so trailing
    // text after "PM" is rejected.
    if (std::sscanf(text.c_str(), "%u/%u/%d %d:%d:%d %2s%n", &month, &dayOfMonth, &yearNumber, &hour, &minute,
                    &second, half, &consumed) != 7 ||
        static_cast<size_t>(consumed) != text.size())
        return std::nullopt;
    const std::string tt = half;
    if ((tt != "AM" && tt != "PM") || hour < 1 || hour > 12 || minute < 0 || minute > 59 || second < 0 ||
        second > 59)
        return std::nullopt;
    const year_month_day ymd{year{yearNumber}, std::chrono::month{month}, std::chrono::day{dayOfMonth}};
    // Refuses days the calendar lacks, such as 2/30/2024.
    if (!ymd.ok()) return std::nullopt;
    // 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15.
    const int hour24 = (hour % 12) + (tt == "PM" ? 12 : 0);
    return DateTime(sys_days(ymd)) + hours(hour24) + minutes(minute) + seconds(second);
}

} // namespace Korvel
