// Helper's times measured against the server clock.
#include "cloud/GlobalTimeManager.h"
#include "core/GlobalManagerTable.h"
#include "util/Helper.h"

namespace Korvel {

namespace {
// Both sources give UTC milliseconds, so callers need not know that the device clock stands in
// while there is no time manager.
int64_t NowMillis() {
    if (GlobalTimeManager* time = GlobalManagerTable::TimeManager())
        return Helper::ConvertToUnixTimestamp(time->NowTime());
    return Helper::ConvertToUnixTimestamp(
        std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now()));
}
} // namespace

float Helper::GetSecondFromNowToTime(int64_t time) {
    // Negative once the time has passed. The subtraction is done in integers first, as a float
    // cannot hold present-day Unix milliseconds exactly.
    return static_cast<float>(static_cast<double>(time - NowMillis()) / 1000.0);
}

float Helper::GetElapsedTime(int64_t targetTime) {
    float seconds = GetSecondFromNowToTime(targetTime);
    return seconds < 0 ? -seconds : seconds;
}

int64_t Helper::GetFutureTimestampFromNow(float addTime) {
    return GetFutureTimestamp(NowMillis(), addTime);
}

} // namespace Korvel
