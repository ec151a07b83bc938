/*
 * Compares the doubles drawn from CRandom with those of a separately written generator,
 * ReferenceMt, given the same seed and scaled by the same factor. Untemper() works backwards from
 * a wanted output to the state word that yields it, which lets the last test force both ends of
 * the range.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/Random.h"
#include "platform/clock.h"

namespace {

// The 1998 reference generator (sgenrand / genrand), written out on its own.
class ReferenceMt {
public:
    explicit ReferenceMt(uint32_t seed) {
        // Each state word joins the high halves of two successive seeds. Seed 1 gives 0 for the
        // upper half; the next seed, 69070 or 0x10DCE, gives 1 for the lower, so mt[0] is 1.
        for (int i = 0; i < 624; i++) {
            mt[i] = seed & 0xffff0000u;
            seed = 69069u * seed + 1u;
            mt[i] |= (seed & 0xffff0000u) >> 16;
            seed = 69069u * seed + 1u;
        }
        // An index past the end makes the first Next() regenerate the whole state.
        mti = 624;
    }
    uint32_t Next() {
        static const uint32_t mag01[2] = {0x0u, 0x9908b0dfu};
        uint32_t y;
        if (mti >= 624) {
            int kk;
            for (kk = 0; kk < 624 - 397; kk++) {
                y = (mt[kk] & 0x80000000u) | (mt[kk + 1] & 0x7fffffffu);
                mt[kk] = mt[kk + 397] ^ (y >> 1) ^ mag01[y & 0x1];
            }
            // From here kk + 397 would run past the array, so the index wraps: kk = 227 reads
            // mt[0], which this pass has already renewed. The loops must therefore run in
            // ascending order.
            for (; kk < 623; kk++) {
                y = (mt[kk] & 0x80000000u) | (mt[kk + 1] & 0x7fffffffu);
                mt[kk] = mt[kk + (397 - 624)] ^ (y >> 1) ^ mag01[y & 0x1];
            }
            y = (mt[623] & 0x80000000u) | (mt[0] & 0x7fffffffu);
            mt[623] = mt[396] ^ (y >> 1) ^ mag01[y & 0x1];
            mti = 0;
        }
        y = mt[mti++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        y ^= y >> 18;
        return y;
    }

private:
    uint32_t mt[624];
    int mti;
};

// Inverse of the tempering, to plant a chosen output word.
uint32_t Untemper(uint32_t y) {
    y ^= y >> 18;
    y ^= (y << 15) & 0xefc60000u;
    uint32_t x = y;
    // Every round settles seven more low bits, starting from the seven that are already right, so
    // five rounds cover the word.
    for (int i = 0; i < 5; ++i) x = y ^ ((x << 7) & 0x9d2c5680u);
    y = x;
    x = y;
    for (int i = 0; i < 3; ++i) x = y ^ (x >> 11);
    return x;
}

}  // namespace

TEST(Random, MatchesTheReferenceAcrossSeveralRegenerations) {
    for (uint32_t seed : {0u, 1u, 4357u, 0x80000000u, 0xFFFFFFFFu, 123456789u}) {
        CRandom rnd;
        rnd.Seed(seed);
        ReferenceMt ref(seed);
        // 2000 draws pass the 624-word state three times, so it is regenerated four times.
        for (int i = 0; i < 2000; ++i) {
            const double expected = static_cast<double>(ref.Next()) * 2.3283064370807974e-10;
            ASSERT_EQ(rnd.NextDouble(), expected) << "seed " << seed << " draw " << i;
        }
    }
}

TEST(Random, ConstructorSeedsFromTheTickCount) {
    platform::FakeClock clock(777);
    // The fake clock must be in place before the generators are constructed, because they take
    // their seed then.
    platform::ScopedClock scoped(clock);
    CRandom a, b;
    ReferenceMt ref(777);
    EXPECT_EQ(a.m_nIndex, 624);
    for (int i = 0; i < 5; ++i) {
        const double expected = static_cast<double>(ref.Next()) * 2.3283064370807974e-10;
        EXPECT_EQ(a.NextDouble(), expected);
        EXPECT_EQ(b.NextDouble(), expected);
    }
}

TEST(Random, EndsOfTheRangeAreReachable) {
    CRandom rnd;
    rnd.Seed(1);
    rnd.NextDouble();  // state regenerated, index 1
    rnd.m_dwState[1] = Untemper(0xFFFFFFFFu);
    rnd.m_dwState[2] = Untemper(0u);
    // The factor is 1 / (2^32 - 1), so the largest word gives exactly 1.0. Code that scales a draw
    // to an index has to allow for that.
    EXPECT_EQ(rnd.NextDouble(), 1.0);
    EXPECT_EQ(rnd.NextDouble(), 0.0);
}
