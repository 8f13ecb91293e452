/*
 * Drives engine::RetryBackoff with times passed in by hand, so the waits are checked without
 * sleeping.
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
        // Fail returns true only for failures 1, 2, 4 and 8 of the nine, which keeps a long streak
        // from filling the log.
        if (backoff.Fail(now)) logged.push_back(backoff.Failures());
        EXPECT_EQ(backoff.Delay(), delays[i]) << "failure " << i + 1;
        EXPECT_FALSE(backoff.Ready(now + delays[i] - 0.01));
        EXPECT_DOUBLE_EQ(backoff.Remaining(now + 0.25), delays[i] - 0.25);
        // Steps to the exact end of the wait, which already counts as ready: a failure at 100 with
        // delay 0.5 is ready at 100.5.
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

}  // namespace
