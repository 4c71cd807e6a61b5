#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

namespace tumbra::backend {

// Push keys as the hosted database makes them: 20 characters, the first 8 the creation time in
// milliseconds and the last 12 random, in an alphabet whose byte order is its digit order, so keys
// sort by creation. Keys made within one millisecond count the random part up by one, so they
// still sort in creation order and never repeat.
class PushIdGenerator {
public:
    std::string Next(std::int64_t nowMs);

private:
    std::mutex mutex_;
    std::int64_t lastMs_ = -1;
    std::array<std::uint8_t, 12> lastRandom_{};
};

} // namespace tumbra::backend
