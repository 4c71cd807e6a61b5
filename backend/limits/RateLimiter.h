#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "backend/limits/TokenBucket.h"

namespace tumbra::backend {

// The server's rate limits, all off by default.
struct RateLimitSettings {
    RateLimit signInPerAddress; // password sign-ins from one client address
    RateLimit signInPerAccount; // password sign-ins to one e-mail address
    RateLimit signUpPerAddress; // new accounts, guests included, from one client address
    RateLimit writesPerAddress; // database writes from one client address
    RateLimit writesPerAccount; // database writes of one signed-in user
    int passwordChecks = 0;     // password hashes computed at once; 0: no bound
};

// One token bucket a key (a client address, an account), all under the same limit. Safe to call
// from any thread. Keys are kept only while their bucket is below its burst, so a flood of new
// addresses costs memory only for as long as it lasts, and never more than `maxKeys` buckets.
class RateLimiter {
public:
    // An empty clock reads the steady clock.
    RateLimiter(RateLimit limit, LimitClock clock, std::size_t maxKeys = 100000);

    // True when `key` may go ahead now; always true while the limit is off.
    bool Allow(const std::string& key);
    bool On() const { return limit_.On(); }

private:
    void Sweep(std::chrono::steady_clock::time_point now);

    const RateLimit limit_;
    const LimitClock clock_;
    const std::size_t maxKeys_;
    std::mutex mutex_;
    std::unordered_map<std::string, TokenBucket> buckets_;
};

// Bounds how many of an expensive task (a password hash) run at once; a task that finds every
// slot taken is refused at once instead of queueing, so a storm cannot take every core.
class ConcurrencyGate {
public:
    // 0: no bound.
    explicit ConcurrencyGate(int slots) : slots_(slots) {}

    // Holds a slot while it lives; false when none was free.
    class Pass {
    public:
        // `gate`: the slot to give back, none for an unbounded gate.
        Pass(ConcurrencyGate* gate, bool granted) : gate_(gate), granted_(granted) {}
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass();
        explicit operator bool() const { return granted_; }

    private:
        ConcurrencyGate* gate_;
        bool granted_;
    };
    Pass Enter();

private:
    const int slots_;
    std::mutex mutex_;
    int busy_ = 0;
};

} // namespace tumbra::backend
