/*
 * Passes clock readings straight to a budget of three tokens that regains one every 2 time units,
 * so refills are checked without sleeping.
 */
#include "engine/net/RetryBudget.h"

#include <gtest/gtest.h>

using engine::net::RetryBudget;

TEST(RetryBudget, FailuresSpendTokensThatComeBackSteadilyAndSuccessesCostNothing) {
    RetryBudget budget(3, 2);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(budget.Take(0)) << i;
    EXPECT_FALSE(budget.Take(0)) << "three fetches failed at once: the fourth waits";
    EXPECT_FALSE(budget.Take(1.9));
    EXPECT_TRUE(budget.Take(2)) << "one token a period";
    budget.Return();  // that one succeeded
    EXPECT_TRUE(budget.Take(2));
    EXPECT_FALSE(budget.Take(2));
    // The 98 units since the last refill would earn 49 tokens, but only 3 fit.
    EXPECT_TRUE(budget.Take(100));
    EXPECT_TRUE(budget.Take(100));
    EXPECT_TRUE(budget.Take(100));
    EXPECT_FALSE(budget.Take(100)) << "a long wait refills no more than the burst";
    EXPECT_TRUE(budget.Take(5)) << "a clock that went back is a new one";
}
