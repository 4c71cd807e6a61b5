#include "cloud/PushId.h"

namespace Korvel {

namespace {
// In ASCII order, so keys compare as their times do.
constexpr char kAlphabet[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
} // namespace

PushIdGenerator::PushIdGenerator() : random_(std::random_device{}()) {}

std::string PushIdGenerator::Next(int64_t nowMillis) {
    const bool sameMillis = nowMillis <= lastMillis_;
    if (sameMillis) {
        // A clock that stepped back keeps the last time, so the order holds.
        nowMillis = lastMillis_;
        int i = 11;
        while (i >= 0 && lastRandom_[i] == 63)
            lastRandom_[i--] = 0;
        if (i >= 0) ++lastRandom_[i];
    } else {
        std::uniform_int_distribution<int> pick(0, 63);
        for (int& r : lastRandom_)
            r = pick(random_);
    }
    lastMillis_ = nowMillis;
    std::string id(20, '-');
    int64_t t = nowMillis;
    for (int i = 7; i >= 0; --i) {
        id[static_cast<size_t>(i)] = kAlphabet[t % 64];
        t /= 64;
    }
    for (int i = 0; i < 12; ++i)
        id[static_cast<size_t>(8 + i)] = kAlphabet[lastRandom_[static_cast<size_t>(i)]];
    return id;
}

} // namespace Korvel
