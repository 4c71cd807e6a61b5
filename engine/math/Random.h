#pragma once
// The current world's random numbers: one generator a world, seeded by --seed so headless runs
// repeat exactly.
#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(uint64_t seed);
    // [min, maxExclusive); min when the range is empty.
    static int Range(int min, int maxExclusive);
    // [min, max]
    static float Range(float min, float max);
    // [0, 1]
    static float Value();
};

} // namespace engine
