/*
 * Draws numbers from the current world's generator, so each draw moves the sequence on for later
 * callers in that world.
 */
#include "engine/math/Random.h"

#include <random>

#include "engine/world/World.h"

namespace engine {

namespace {
std::mt19937_64& Generator() {
    return World::Current().random();
}
} // namespace

void Random::InitState(uint64_t seed) {
    Generator().seed(seed);
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // The distribution includes both ends, hence the minus one: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> d(min, maxExclusive - 1);
    return d(Generator());
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    std::uniform_real_distribution<float> d(min, max);
    return d(Generator());
}

float Random::Value() {
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    return d(Generator());
}

} // namespace engine
