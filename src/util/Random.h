#pragma once
// The game's one source of random numbers, so that a headless run with a given seed plays the same
// every time. Main thread only.
#include <cstdint>

namespace Korvel {

class Random {
public:
    static void Seed(uint32_t seed);
    // A whole number from minInclusive up to, not including, maxExclusive (minInclusive when the
    // range is empty).
    static int Range(int minInclusive, int maxExclusive);
    // A number from minInclusive to maxInclusive.
    static float Range(float minInclusive, float maxInclusive);
    // A number from 0 to 1.
    static float Value();
};

} // namespace Korvel
