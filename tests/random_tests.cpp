#include <gtest/gtest.h>

#include "common/random.h"

TEST(NextRandom, FirstValuesOfEveryRun) {
    restart_random();
    const int16_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int16_t value : expected) EXPECT_EQ(next_random(), value);
}

TEST(NextRandom, StaysWithinFifteenBitsAcrossTheWrapOfTheState) {
    restart_random();
    for (int i = 0; i < 100000; ++i) {
        const int16_t value = next_random();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
    }
    // The state has wrapped modulo 2^32 many times by now; the sequence
    // repeats from the same start after a restart.
    restart_random();
    EXPECT_EQ(next_random(), 41);
    EXPECT_EQ(random_state(), 1u * 214013u + 2531011u);
}
