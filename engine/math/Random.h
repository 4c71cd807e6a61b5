#pragma once
// The current world's random numbers: one generator a world, seeded by --seed so headless runs
// repeat exactly.
#include <cstdint>
#include <random>

namespace engine {

// A stream of random numbers of its own, for a thing whose draws must not depend on when others draw
// theirs (the same numbers as the world's generator gives for the same seed).
class RandomStream {
public:
    explicit RandomStream(uint64_t seed = 0) : generator_(seed) {}
    int Range(int min, int maxExclusive);
    float Range(float min, float max);
    float Value();

private:
    std::mt19937_64 generator_;
};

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
