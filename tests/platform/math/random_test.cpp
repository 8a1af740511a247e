/*
 * Ties Random to a fixed PCG32 output and checks the ranges built on it. Instances and the global
 * generator behind the static functions must yield the same values for the same seed, so the order
 * and number of draws are part of the contract. Range tests use fixed seeds, which makes even the
 * statistical limits repeatable. Tests that touch the statics seed the global generator first.
 */
#include "platform/math/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

namespace ss {
namespace {

TEST(Random, MatchesPublishedPcg32Sequence) {
    // Reference output of PCG32 for state seed 42, stream 54. Any change of generator or of
    // seeding (or a platform difference) shows here first.
    const uint32_t reference[] = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u,
                                  0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    Random rng(42);
    for (uint32_t e : reference) EXPECT_EQ(e, rng.NextUInt32());
    // Whole numbers are the draw modulo the span (only the lowest 2^32 mod span draws, here
    // 4, are rejected), so the mapping is pinned too, not just the generator.
    rng.Reseed(42);
    // The first draw, 0xa15c02b7, leaves 3 modulo 6, so the first roll is 4.
    for (uint32_t e : reference) EXPECT_EQ(static_cast<int>(1 + e % 6), rng.NextInclusive(1, 6));
}

// Mixes whole and fractional draws, so a replay must match in how much of the sequence each kind
// uses. The whole numbers are small enough for float to hold exactly.
std::vector<float> Draws(Random& rng) {
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(static_cast<float>(rng.NextInclusive(-1000, 1000)));
        out.push_back(static_cast<float>(rng.NextExclusive(0, 7)));
        out.push_back(rng.NextFloat(-2.0f, 3.0f));
        out.push_back(rng.NextValue());
    }
    return out;
}

TEST(Random, SameSeedReplaysAndOtherSeedsDiffer) {
    Random a(1234), b(1234), c(1235);
    const std::vector<float> first = Draws(a);
    EXPECT_EQ(first, Draws(b));
    EXPECT_NE(first, Draws(c));
    a.Reseed(1234);
    EXPECT_EQ(first, Draws(a));

    // The statics draw from one global generator, the same as an instance with that seed.
    Random::Seed(99);
    Random mirror(99);
    // Interleaving the four kinds matters: if a static consumed more or fewer draws than its
    // member function, the later pairs would drift apart.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(mirror.NextInclusive(1, 6), Random::RangeInclusive(1, 6));
        EXPECT_EQ(mirror.NextFloat(0.0f, 10.0f), Random::Range(0.0f, 10.0f));
        EXPECT_EQ(mirror.NextValue(), Random::Value());
        EXPECT_EQ(mirror.NextExclusive(3, 9), Random::RangeExclusive(3, 9));
    }
    Random::Seed(99);
    EXPECT_EQ(Random(99).NextUInt32(), Random::Global().NextUInt32());
}

TEST(Random, InclusiveRangeReachesBothEnds) {
    // Reversed ends, 6 and 1, are put in order. The rows at INT_MIN and INT_MAX fail if adding the
    // offset to the lower end goes wrong near the limits.
    const struct {
        int a, b, lo, hi;
    } cases[] = {{0, 1, 0, 1},
                 {1, 6, 1, 6},
                 {-3, 3, -3, 3},
                 {5, 5, 5, 5},
                 {6, 1, 1, 6},
                 {INT_MIN, INT_MIN + 2, INT_MIN, INT_MIN + 2},
                 {INT_MAX - 3, INT_MAX, INT_MAX - 3, INT_MAX}};
    Random rng(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = rng.NextInclusive(c.a, c.b);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            seen.insert(v);
        }
        // With each value already known to be in bounds, the number of distinct ones proves that
        // none is missing. 2000 draws are plenty for at most seven values.
        EXPECT_EQ(static_cast<size_t>(c.hi - c.lo + 1), seen.size());
    }
}

TEST(Random, ExclusiveRangeNeverReturnsUpperEnd) {
    Random rng(11);
    std::set<int> seen;
    for (int i = 0; i < 3000; ++i) {
        const int v = rng.NextExclusive(-1, 3);
        ASSERT_GE(v, -1);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ((std::set<int>{-1, 0, 1, 2}), seen);
    // An empty or reversed range has nothing to draw from and returns its first argument, unlike
    // the inclusive form, which swaps the ends.
    EXPECT_EQ(5, rng.NextExclusive(5, 5));
    EXPECT_EQ(5, rng.NextExclusive(5, 2));
    EXPECT_EQ(4, rng.NextExclusive(4, 5));
    for (int i = 0; i < 100; ++i) ASSERT_NE(INT_MAX, rng.NextExclusive(INT_MAX - 1, INT_MAX));
}

TEST(Random, WholeIntRangeAndEvenSpread) {
    Random rng(3);
    int negatives = 0;
    // The span is 2^32, which wraps to 0 in 32 bits and would make the modulo divide by zero.
    // About half of the 1000 draws should be negative.
    for (int i = 0; i < 1000; ++i) negatives += rng.NextInclusive(INT_MIN, INT_MAX) < 0 ? 1 : 0;
    EXPECT_GT(negatives, 400);
    EXPECT_LT(negatives, 600);

    int counts[10] = {};
    for (int i = 0; i < 20000; ++i) ++counts[rng.NextInclusive(0, 9)];
    // 2000 hits per digit are expected, and the limits allow 10 percent either way.
    for (int n : counts) {
        EXPECT_GT(n, 1800);
        EXPECT_LT(n, 2200);
    }
}

TEST(Random, FloatsStayInsideInclusiveBounds) {
    EXPECT_EQ(0.0f, Random::UnitFromBits(0));
    EXPECT_EQ(1.0f, Random::UnitFromBits(UINT32_MAX));
    // 256 / 2^32 is 2^-24, the gap between 1 and the next float below it, so 1.0 is kept for the
    // very top of the input range.
    EXPECT_LT(Random::UnitFromBits(UINT32_MAX - 256), 1.0f);
    EXPECT_GT(Random::UnitFromBits(256), 0.0f);
    EXPECT_NEAR(0.5f, Random::UnitFromBits(0x80000000u), 1e-6f);

    Random rng(5);
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        const float v = rng.NextValue();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
        const float f = rng.NextFloat(3.0f, -1.5f);  // either order
        ASSERT_GE(f, -1.5f);
        ASSERT_LE(f, 3.0f);
    }
    // Bounds alone would accept a generator stuck in one corner; the mean of 10000 draws has to
    // sit near the middle.
    EXPECT_NEAR(0.5, sum / 10000, 0.02);
    EXPECT_EQ(2.5f, rng.NextFloat(2.5f, 2.5f));
}

}  // namespace
}  // namespace ss
