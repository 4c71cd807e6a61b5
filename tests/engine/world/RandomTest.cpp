/*
 * Checks the engine's random stream in two ways: draw by draw against the standard library, and by
 * the bounds of its ranges. The comparison is built only with GCC's library, because the standard
 * fixes the output of mt19937_64 but not that of the distributions.
 */
#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

// The engine draws its numbers by algorithms of its own, the same on every platform. Against GCC's
// standard library they must give exactly its numbers, or the runs recorded before would no longer
// replay.
#ifdef __GLIBCXX__
TEST(RandomStream, DrawsWhatGccsDistributionsDraw) {
    // From a single possible value, {0, 1}, to nearly the whole range of int.
    const struct {
        int min, maxExclusive;
    } ranges[] = {{0, 1}, {0, 2}, {0, 3}, {-5, 5}, {0, 1000}, {7, 1 << 20}, {INT_MIN, INT_MAX}, {-1, 0}};
    for (const std::uint64_t seed : {0ull, 1ull, 12345ull, 18446744073709551615ull}) {
        for (const auto& r : ranges) {
            // Both generators start afresh for each range. If one ever used up more raw numbers
            // than the other, the draws after it would drift apart and fail.
            engine::RandomStream ours(seed);
            std::mt19937_64 theirs(seed);
            // The standard distribution includes its upper bound and Range does not, hence the -
            // 1.
            std::uniform_int_distribution<int> d(r.min, r.maxExclusive - 1);
            for (int i = 0; i < 2000; ++i)
                ASSERT_EQ(ours.Range(r.min, r.maxExclusive), d(theirs))
                    << "seed " << seed << " range [" << r.min << ", " << r.maxExclusive << ") draw " << i;
        }
        const std::pair<float, float> spans[] = {{0.0f, 1.0f}, {-3.5f, 2.25f}, {100.0f, 100.5f}};
        for (const auto& [min, max] : spans) {
            engine::RandomStream ours(seed);
            std::mt19937_64 theirs(seed);
            std::uniform_real_distribution<float> d(min, max);
            for (int i = 0; i < 2000; ++i)
                ASSERT_EQ(ours.Range(min, max), d(theirs))
                    << "seed " << seed << " span " << min << " draw " << i;
        }
        engine::RandomStream ours(seed);
        std::mt19937_64 theirs(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(ours.Value(), unit(theirs)) << "seed " << seed << " value " << i;
    }
}
#endif

TEST(RandomStream, StaysInsideItsRanges) {
    engine::RandomStream stream(99);
    for (int i = 0; i < 10000; ++i) {
        const int n = stream.Range(-3, 4);
        ASSERT_GE(n, -3);
        ASSERT_LT(n, 4);
        const float v = stream.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
    // Equal bounds are allowed and return the start, for whole numbers and for floats.
    EXPECT_EQ(stream.Range(5, 5), 5) << "an empty range gives its start";
    EXPECT_EQ(stream.Range(2.0f, 2.0f), 2.0f);
}
