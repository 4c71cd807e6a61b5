// Helper's conversions between date-times and Unix milliseconds.
#include <cmath>

#include "util/Helper.h"

namespace Korvel {

// Converts between date-times and Unix milliseconds and adds second offsets to such timestamps.
DateTime Helper::ConvertFromUnixTimestamp(int64_t value) {
    return DateTime(std::chrono::milliseconds(value));
}

int64_t Helper::ConvertToUnixTimestamp(DateTime date) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
}

int64_t Helper::GetFutureTimestamp(int64_t originTime, float addTime) {
    // addTime is in seconds: 1.5 adds 1500 ms, and a negative value moves the time back.
    return originTime + static_cast<int64_t>(std::trunc(static_cast<double>(addTime) * 1000.0));
}

} // namespace Korvel
