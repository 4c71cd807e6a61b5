#include "engine/math/Random.h"

#include <cmath>
#include <random>

#include "engine/world/World.h"

namespace engine {

// The standard leaves the distributions' algorithms to each library, so the same generator gives
// other numbers with another standard library (the browser build's libc++). These are written out:
// the algorithms of GCC's libstdc++, so every platform draws alike and the runs recorded by the
// native build replay as they were played.
namespace {

std::mt19937_64& Generator() {
    return World::Current().random();
}

// An integer in [0, range): the 64-bit draw scaled by a 128-bit product, redrawn when it falls in
// the short stretch that would favour some results (Lemire's method).
std::uint64_t DrawBelow(std::mt19937_64& g, std::uint64_t range) {
    unsigned __int128 product = static_cast<unsigned __int128>(g()) * range;
    auto low = static_cast<std::uint64_t>(product);
    if (low < range) {
        const std::uint64_t threshold = (0 - range) % range;
        while (low < threshold) {
            product = static_cast<unsigned __int128>(g()) * range;
            low = static_cast<std::uint64_t>(product);
        }
    }
    return static_cast<std::uint64_t>(product >> 64);
}

// [0, 1): one 64-bit draw over 2^64, kept below 1 where float rounding reaches it.
float DrawCanonical(std::mt19937_64& g) {
    const float value = static_cast<float>(g()) / 18446744073709551616.0f;
    return value >= 1.0f ? std::nextafter(1.0f, 0.0f) : value;
}

int DrawRange(std::mt19937_64& g, int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const std::uint64_t count =
        static_cast<std::uint64_t>(static_cast<unsigned>(maxExclusive - 1) - static_cast<unsigned>(min)) + 1;
    return static_cast<int>(static_cast<unsigned>(min) + static_cast<unsigned>(DrawBelow(g, count)));
}
float DrawRange(std::mt19937_64& g, float min, float max) {
    if (max <= min) return min;
    return DrawCanonical(g) * (max - min) + min;
}
float DrawValue(std::mt19937_64& g) {
    return DrawCanonical(g);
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
