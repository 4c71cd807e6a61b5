#include "backend/limits/RateLimiter.h"

namespace tumbra::backend {

RateLimiter::RateLimiter(RateLimit limit, LimitClock clock, std::size_t maxKeys)
    : limit_(limit),
      clock_(clock ? std::move(clock) : LimitClock([] { return std::chrono::steady_clock::now(); })),
      maxKeys_(maxKeys) {}

bool RateLimiter::Allow(const std::string& key) {
    if (!limit_.On()) return true;
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    auto it = buckets_.find(key);
    if (it == buckets_.end()) {
        if (buckets_.size() >= maxKeys_) Sweep(now);
        it = buckets_.emplace(key, TokenBucket(limit_, now)).first;
    }
    return it->second.Take(limit_, now);
}

void RateLimiter::Sweep(std::chrono::steady_clock::time_point now) {
    std::erase_if(buckets_, [&](const auto& entry) { return entry.second.Full(limit_, now); });
    // Every bucket still draining means more distinct clients than the table may hold: forgetting
    // them all lets some through early, which is better than refusing newcomers for ever.
    if (buckets_.size() >= maxKeys_) buckets_.clear();
}

ConcurrencyGate::Pass::~Pass() {
    if (!gate_) return;
    std::lock_guard lock(gate_->mutex_);
    --(reserved_ ? gate_->busyReserved_ : gate_->busy_);
}

ConcurrencyGate::Pass ConcurrencyGate::Enter(bool first) {
    if (slots_ <= 0) return Pass(nullptr, true);
    std::lock_guard lock(mutex_);
    if (busy_ < slots_) {
        ++busy_;
        return Pass(this, true);
    }
    if (first && busyReserved_ < reserved_) {
        ++busyReserved_;
        return Pass(this, true, true);
    }
    return Pass(nullptr, false);
}

} // namespace tumbra::backend
