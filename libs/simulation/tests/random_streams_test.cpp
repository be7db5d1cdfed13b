// The random streams and their distributions. The seeds of the table and the generator are checked against the Part's numbers and against the
// generator computed here in 64 bits (z <- 630360016 z mod 2^31 - 1).
#include "libs/simulation/random_streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

namespace {

// The prime 2^31 - 1. States run from 1 to 2147483646, and since the modulus is prime no step
// leads from one of them to 0.
constexpr int64_t kModulus = 2147483647;

// The product stays below 2^61, so 64 bits hold it and the remainder is exact.
int64_t Reference(int64_t z) { return z * 630360016 % kModulus; }

// How many uniform draws one call took from the stream.
int DrawsTaken(int32_t before, int32_t after) {
    // Each state is compared before the step, so equal states count as 0 draws.
    int64_t z = before;
    for (int n = 0; n < 1000; ++n) {
        if (z == after) return n;
        z = Reference(z);
    }
    // Not found within 999 draws; callers that expect a positive even count fail on -1.
    return -1;
}

TEST(RandomStreamSeeds, AsTheTableStatesThem) {
    const struct {
        int index;
        int32_t seed;
    } cases[] = {{0, 1432650381}, {1, 1973272912}, {2, 281629770}, {20, 191121600}, {26, 1922803170},
                 {32, 1432650381}, {38, 208367019}, {43, 1774806513}, {48, 1187867272}, {49, 1922803170},
                 {50, 1973272912}, {97, 1187867272}, {98, 1774806513}, {99, 1922803170}};
    for (const auto& c : cases) EXPECT_EQ(kRandomStreamSeeds[c.index], c.seed) << c.index;
    // Entries 50 to 97 repeat 1 to 48, for example 52 holds the seed of 3.
    for (int i = 1; i <= 48; ++i) EXPECT_EQ(kRandomStreamSeeds[49 + i], kRandomStreamSeeds[i]) << i;
    const std::set<int32_t> distinct(kRandomStreamSeeds, kRandomStreamSeeds + 100);
    // Entries 0, 49, 98 and 99 also repeat earlier seeds (of 32, 26, 43 and 26), so 48 distinct
    // values mean that 1 to 48 all differ.
    EXPECT_EQ(distinct.size(), 48u);
    for (int32_t seed : kRandomStreamSeeds) {
        // A state of 0 would stay 0 for good, and the modulus itself is congruent to it.
        EXPECT_GE(seed, 1);
        EXPECT_LE(seed, 2147483646);
    }
}

TEST(RandomStreams, StreamOneFollowsTheGeneratorForAThousandDraws) {
    RandomStreamTable table;
    // The seed at index 1, so the table has to start stream 1 from there.
    int64_t z = 1973272912;
    for (int i = 0; i < 1000; ++i) {
        z = Reference(z);
        const double u = table.RandomUniform01(0, 1);
        ASSERT_EQ(table.State(0, 1), z) << "draw " << i;
        // The state's upper 24 bits with the lowest one set, over 2^24: an odd numerator gives
        // neither 0 nor 1, and a double holds the quotient exactly. A state of 256 gives 3 /
        // 16777216.
        EXPECT_EQ(u, static_cast<double>((z >> 7) | 1) / 16777216.0);
    }
}

TEST(RandomStreams, AfterAResetBothKindsOfAStreamGiveTheSameSequence) {
    RandomStreamTable table;
    // Moves one kind of stream 7 away from the other, so that equal sequences below prove the
    // reset.
    for (int i = 0; i < 50; ++i) table.RandomUniform01(1, 7);
    table.ResetRandomStreams();
    for (int32_t stream : {0, 7, 99})
        for (int i = 0; i < 200; ++i) ASSERT_EQ(table.RandomUniform01(0, stream), table.RandomUniform01(1, stream));
    // Equal seeds, equal sequences: streams 3 and 52.
    table.ResetRandomStreams();
    for (int i = 0; i < 20; ++i) EXPECT_EQ(table.RandomUniform01(1, 3), table.RandomUniform01(1, 52));
}

TEST(RandomStreams, UniformsStayInsideTheOpenInterval) {
    RandomStreamTable table;
    // Each starts at the far end, so the first draw replaces both.
    double lowest = 1, highest = 0;
    for (int i = 0; i < 200000; ++i) {
        const double u = table.RandomUniform01(1, 5);
        lowest = std::min(lowest, u);
        highest = std::max(highest, u);
        const double r = table.RandomUniformRange(0, 10, 0, 5);
        ASSERT_GT(r, 0);
        ASSERT_LT(r, 10);
    }
    EXPECT_GE(lowest, 1.0 / 16777216.0);
    EXPECT_LE(highest, 1 - 1.0 / 16777216.0);
    EXPECT_NE(NextStreamState(1), 0);
}

TEST(RandomStreams, Distributions_Table) {
    RandomStreamTable table;
    // Deviation 0: the mean's absolute value, from an even number of draws.
    for (double mean : {3600.0, -25.0, 0.0}) {
        const int32_t before = table.State(1, 4);
        EXPECT_DOUBLE_EQ(table.RandomNormal(1, mean, 0, 4), std::fabs(mean));
        const int taken = DrawsTaken(before, table.State(1, 4));
        // Needed beside the parity check, which a count of 0 would pass.
        EXPECT_GT(taken, 0);
        EXPECT_EQ(taken % 2, 0) << "two draws per attempt";
    }
    // Around a mean of 0 about half the plain normal values would be negative; none may come out
    // so.
    for (int i = 0; i < 2000; ++i) ASSERT_GE(table.RandomNormal(1, 0, 10, 4), 0);
    EXPECT_EQ(table.RandomExponential(0, 0, 4), 0);
    for (int i = 0; i < 1000; ++i) ASSERT_GE(table.RandomExponential(0, 60, 4), 0);
    // A lognormal value of mean m: positive, around m.
    double sum = 0;
    for (int i = 0; i < 20000; ++i) sum += table.RandomLognormal(1, 100, 20, 9);
    // The seeds are fixed, so the average is the same on each run and the tolerance cannot fail by
    // chance.
    EXPECT_NEAR(sum / 20000, 100, 2);
    for (double mean : {0.0, -5.0}) EXPECT_EQ(table.RandomLognormal(1, mean, 3, 9), 0) << mean;
}

}  // namespace
