#include "protocol/PushId.h"

namespace tumbra::protocol {

namespace {
constexpr char kAlphabet[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
}

std::string PushIdGenerator::Next(std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    // A clock that steps back must not break the order of keys already given out.
    if (nowMs < lastMs_) nowMs = lastMs_;
    if (nowMs == lastMs_) {
        int i = 11;
        while (i >= 0 && lastRandom_[i] == 63)
            lastRandom_[i--] = 0;
        if (i >= 0)
            ++lastRandom_[i];
        else
            ++nowMs; // all 12 digits rolled over: borrow the next millisecond
    }
    if (nowMs != lastMs_) {
        std::uniform_int_distribution<int> digit(0, 63);
        for (std::uint8_t& r : lastRandom_)
            r = static_cast<std::uint8_t>(digit(entropy_));
        lastMs_ = nowMs;
    }
    std::string key(20, '-');
    std::int64_t time = nowMs;
    for (int i = 7; i >= 0; --i) {
        key[static_cast<size_t>(i)] = kAlphabet[time % 64];
        time /= 64;
    }
    for (size_t i = 0; i < 12; ++i)
        key[8 + i] = kAlphabet[lastRandom_[i]];
    return key;
}

} // namespace tumbra::protocol
