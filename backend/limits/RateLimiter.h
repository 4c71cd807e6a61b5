#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "backend/limits/TokenBucket.h"

namespace tumbra::backend {

// The server's rate limits, all off by default.
struct RateLimitSettings {
    RateLimit signInPerAddress;     // password sign-ins from one client address
    RateLimit signInPerAccount;     // password sign-ins to one e-mail address
    RateLimit signUpPerAddress;     // new accounts, guests included, from one client address
    RateLimit writesPerAddress;     // database writes from one client address
    RateLimit writesPerAccount;     // database writes of one signed-in user
    RateLimit analyticsPerAddress;  // analytics batches from one client address
    RateLimit analyticsPerInstance; // analytics batches of one app instance
    int passwordChecks = 0;         // password hashes computed at once; 0: no bound
    int passwordChecksFirst = 0;    // more of them, kept for the accounts that exist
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
// slot taken is refused at once instead of queueing, so a storm cannot take every core, and no
// thread ever waits for a slot. Beside the open slots, a few are kept for tasks that go first
// (the accounts that have signed in before), so that a storm of guesses at other accounts, from
// however many addresses, never locks out a player whose account is known.
class ConcurrencyGate {
public:
    // 0 slots: no bound. `reserved` slots more take only tasks that go first.
    explicit ConcurrencyGate(int slots, int reserved = 0) : slots_(slots), reserved_(reserved) {}

    // Holds a slot while it lives; false when none was free.
    class Pass {
    public:
        // `gate`: the slot to give back, none for an unbounded gate.
        Pass(ConcurrencyGate* gate, bool granted, bool reserved = false)
            : gate_(gate), granted_(granted), reserved_(reserved) {}
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass();
        explicit operator bool() const { return granted_; }

    private:
        ConcurrencyGate* gate_;
        bool granted_;
        bool reserved_;
    };
    // `first`: the task may take a kept slot when the open ones are taken.
    Pass Enter(bool first = false);

private:
    const int slots_;
    const int reserved_;
    std::mutex mutex_;
    int busy_ = 0;
    int busyReserved_ = 0;
};

} // namespace tumbra::backend
