#include "util/Random.h"

#include "engine/math/Random.h"

namespace Korvel {

// The game draws from the world's one seeded generator, so --seed repeats a whole run.
void Random::Seed(uint32_t seed) {
    engine::Random::InitState(seed);
}
int Random::Range(int minInclusive, int maxExclusive) {
    return engine::Random::Range(minInclusive, maxExclusive);
}
float Random::Range(float minInclusive, float maxInclusive) {
    return engine::Random::Range(minInclusive, maxInclusive);
}
float Random::Value() {
    return engine::Random::Value();
}

} // namespace Korvel
