/*
 * Computes a bucket's level from the time passed when asked, so no timer has to run.
 */
#include "backend/limits/TokenBucket.h"

#include <algorithm>

namespace tumbra::backend {

TokenBucket::TokenBucket(const RateLimit& limit, std::chrono::steady_clock::time_point now)
    : tokens_(static_cast<double>(limit.burst)), last_(now) {}

// With a burst of 5 and 30 a minute, an empty bucket holds 2 tokens after 4 seconds.
double TokenBucket::Level(const RateLimit& limit, std::chrono::steady_clock::time_point now) const {
    const double minutes = std::chrono::duration<double, std::ratio<60>>(now - last_).count();
    // A clock that stepped back refills nothing rather than draining the bucket.
    const double refill = std::max(0.0, minutes) * static_cast<double>(limit.perMinute);
    return std::min(static_cast<double>(limit.burst), tokens_ + refill);
}

bool TokenBucket::Take(const RateLimit& limit, std::chrono::steady_clock::time_point now) {
    tokens_ = Level(limit, now);
    // Keeping the later time stops a clock that stepped back from having the same interval
    // refilled twice. A refused call stores its partial refill too.
    last_ = std::max(last_, now);
    if (tokens_ < 1.0) return false;
    tokens_ -= 1.0;
    return true;
}

bool TokenBucket::Full(const RateLimit& limit, std::chrono::steady_clock::time_point now) const {
    return Level(limit, now) >= static_cast<double>(limit.burst);
}

} // namespace tumbra::backend
