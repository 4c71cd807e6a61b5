#include "backend/db/PushId.h"

#include <openssl/rand.h>
#include <stdexcept>

namespace tumbra::backend {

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
        std::array<std::uint8_t, 12> bytes{};
        if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
            throw std::runtime_error("no secure random source");
        for (size_t i = 0; i < bytes.size(); ++i)
            lastRandom_[i] = bytes[i] % 64;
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

} // namespace tumbra::backend
