#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>

namespace tumbra::protocol {

// Push keys as the hosted database makes them: 20 characters, the first 8 the creation time in
// milliseconds and the last 12 random, in an alphabet whose byte order is its digit order, so keys
// sort by creation. Keys made within one millisecond count the random part up by one, so they
// still sort in creation order and never repeat. The server and the game's client make them alike.
class PushIdGenerator {
public:
    std::string Next(std::int64_t nowMs);

private:
    std::mutex mutex_;
    // The system's entropy source, read afresh each millisecond, so no key tells the ones after it.
    std::random_device entropy_;
    std::int64_t lastMs_ = -1;
    std::array<std::uint8_t, 12> lastRandom_{};
};

} // namespace tumbra::protocol
