#pragma once
// Chronological unique keys made on the client: eight characters of the time in milliseconds, then
// twelve random ones; keys made in the same millisecond count the random part up, so they sort in
// the order they were made and no two are the same.
#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace Korvel {

class PushIdGenerator {
public:
    PushIdGenerator();
    std::string Next(int64_t nowMillis);

private:
    std::mt19937_64 random_;
    int64_t lastMillis_ = -1;
    std::array<int, 12> lastRandom_{};
};

} // namespace Korvel
