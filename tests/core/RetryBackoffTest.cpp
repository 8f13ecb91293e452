/*
 * Tests the waits between retries. The caller passes in the time, in seconds, so the first test
 * steps through a whole streak without sleeping. Fail lengthens the delay up to a cap and tells
 * whether this failure should be logged, while Succeed ends the streak. Next yields a randomly
 * spread wait in milliseconds instead.
 */
#include "engine/core/RetryBackoff.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RetryBackoff, WaitsHalfASecondThenDoublesUpToThirtyAndASuccessStartsOver) {
    engine::RetryBackoff backoff;
    EXPECT_TRUE(backoff.Ready(0));
    const std::vector<double> delays = {0.5, 1, 2, 4, 8, 16, 30, 30, 30};
    std::vector<int> logged;
    double now = 100;
    for (std::size_t i = 0; i < delays.size(); ++i) {
        // Fail returns true at failures 1, 2, 4 and 8 of the nine, so a long streak logs ever more
        // rarely.
        if (backoff.Fail(now)) logged.push_back(backoff.Failures());
        EXPECT_EQ(backoff.Delay(), delays[i]) << "failure " << i + 1;
        EXPECT_FALSE(backoff.Ready(now + delays[i] - 0.01));
        EXPECT_DOUBLE_EQ(backoff.Remaining(now + 0.25), delays[i] - 0.25);
        // Lands exactly on the end of the wait, where Ready must already be true.
        now += delays[i];
        EXPECT_TRUE(backoff.Ready(now));
    }
    EXPECT_EQ(logged, (std::vector<int>{1, 2, 4, 8}));
    EXPECT_EQ(backoff.StreakNote(), " (9 failures in a row; next try in 30 s)");

    backoff.Succeed();
    EXPECT_TRUE(backoff.Ready(now));
    EXPECT_EQ(backoff.Delay(), 0);
    EXPECT_TRUE(backoff.Fail(now));  // a new streak is logged again
    EXPECT_EQ(backoff.Delay(), 0.5);
    EXPECT_EQ(backoff.StreakNote(), "");
}

// Spread, each wait falls in the upper half of its doubling ceiling; a refusal can skip the
// streak ahead, and the next wait doubles from there.
TEST(RetryBackoff, SpreadWaitsStayInTheUpperHalfAndASkipAheadDoublesFromThere) {
    engine::RetryBackoff backoff(0.25, 15, engine::RetryBackoff::Spread::UpperHalf);
    const std::vector<long long> ceilings = {250, 500, 1000, 2000, 4000, 8000, 15000, 15000};
    for (long long ceiling : ceilings) {
        long long wait = backoff.Next().count();
        EXPECT_GE(wait, ceiling / 2);
        EXPECT_LE(wait, ceiling);
    }
    backoff.Succeed();
    // The streak now stands at 4, so Next counts failure 5 with a ceiling of 0.25 s * 2^4 = 4 s,
    // and the wait falls between 2000 and 4000 ms.
    backoff.AtLeast(4);
    long long wait = backoff.Next().count();
    EXPECT_GE(wait, 2000);
    EXPECT_LE(wait, 4000);
    EXPECT_EQ(backoff.Failures(), 5);
    for (int i = 0; i < 100; ++i) EXPECT_LE(engine::RetryBackoff::Jitter(std::chrono::milliseconds(7)).count(), 7);
}

}  // namespace
