#include "engine/math/Random.h"

#include <random>

#include "engine/world/World.h"

namespace engine {

namespace {
std::mt19937_64& Generator() {
    return World::Current().random();
}
int DrawRange(std::mt19937_64& g, int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    std::uniform_int_distribution<int> d(min, maxExclusive - 1);
    return d(g);
}
float DrawRange(std::mt19937_64& g, float min, float max) {
    if (max <= min) return min;
    std::uniform_real_distribution<float> d(min, max);
    return d(g);
}
float DrawValue(std::mt19937_64& g) {
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    return d(g);
}
} // namespace

int RandomStream::Range(int min, int maxExclusive) {
    return DrawRange(generator_, min, maxExclusive);
}
float RandomStream::Range(float min, float max) {
    return DrawRange(generator_, min, max);
}
float RandomStream::Value() {
    return DrawValue(generator_);
}

void Random::InitState(uint64_t seed) {
    Generator().seed(seed);
}

int Random::Range(int min, int maxExclusive) {
    return DrawRange(Generator(), min, maxExclusive);
}

float Random::Range(float min, float max) {
    return DrawRange(Generator(), min, max);
}

float Random::Value() {
    return DrawValue(Generator());
}

} // namespace engine
