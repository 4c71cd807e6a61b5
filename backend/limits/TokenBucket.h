#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace tumbra::backend {

using LimitClock = std::function<std::chrono::steady_clock::time_point()>;

// How often something may happen: `burst` at once, then `perMinute` a minute. Off when either is 0.
struct RateLimit {
    std::int64_t perMinute = 0;
    std::int64_t burst = 0;

    bool On() const { return perMinute > 0 && burst > 0; }
};

// A bucket of `burst` tokens that refills at the limit's rate; each event takes one token.
class TokenBucket {
public:
    TokenBucket(const RateLimit& limit, std::chrono::steady_clock::time_point now);

    // Refills for the time since the last call, then takes a token when there is one.
    bool Take(const RateLimit& limit, std::chrono::steady_clock::time_point now);
    // True when the bucket has refilled to its burst: it then says nothing a new bucket would not.
    bool Full(const RateLimit& limit, std::chrono::steady_clock::time_point now) const;

private:
    double Level(const RateLimit& limit, std::chrono::steady_clock::time_point now) const;

    double tokens_;
    std::chrono::steady_clock::time_point last_;
};

} // namespace tumbra::backend
