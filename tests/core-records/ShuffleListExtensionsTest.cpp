/*
 * Tests the random helpers for lists: shuffling in place, picking an item, and removing one. Since
 * the results are random, the checks rest on what holds for any draw, such as the same elements, a
 * size one smaller or a known set of outcomes, and on reseeding the engine generator to replay a
 * sequence.
 */
#include "Assets/_Content/__Scripts/ShuffleListExtensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>

#include "engine/core/Random.h"

using com::Brackenlow::Snortlock::ShuffleListExtensions;

TEST(ShuffleListExtensions, ShuffleReordersWithoutLosingElements) {
    std::vector<int> sorted(20);
    std::iota(sorted.begin(), sorted.end(), 0);
    std::set<std::vector<int>> orders;
    for (int i = 0; i < 50; ++i) {
        auto list = sorted;
        ShuffleListExtensions::Shuffle(list);
        EXPECT_TRUE(std::is_permutation(list.begin(), list.end(), sorted.begin()));
        orders.insert(list);
    }
    // Twenty elements have about 2.4e18 orders, so 50 fair shuffles practically never repeat; a
    // shuffle that does nothing would leave just one order.
    EXPECT_GT(orders.size(), 40u) << "each call draws a new order";

    // The smallest lists: an empty one must not raise here, unlike in the picking and removing
    // calls.
    std::vector<std::string> none, one{"only"};
    ShuffleListExtensions::Shuffle(none);
    ShuffleListExtensions::Shuffle(one);
    EXPECT_EQ(one, std::vector<std::string>{"only"});
}

TEST(ShuffleListExtensions, RandomPicksFollowTheEngineGenerator) {
    const std::vector<int> list{10, 20, 30, 40, 50};
    engine::Random::InitState(7);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(ShuffleListExtensions::RandomItem(list));
    // The same seed must replay the same 20 picks, which fails if RandomItem draws from another
    // source of randomness.
    engine::Random::InitState(7);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ShuffleListExtensions::RandomItem(list), first[i]);
    EXPECT_GT(std::set<int>(first.begin(), first.end()).size(), 1u);

    std::vector<std::string> names{"a", "b", "c"};
    ShuffleListExtensions::RandomItem(names) += "!";  // the element itself, not a copy
    // Exactly one name has grown to two characters, whichever was picked; a returned copy would
    // leave the count at 0.
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const auto& s) { return s.size() == 2; }), 1);
}

TEST(ShuffleListExtensions, RemoveRandomTakesOutEachElementOnce) {
    std::vector<int> list{1, 2, 3, 4};
    std::vector<int> taken;
    while (!list.empty()) {
        const std::size_t before = list.size();
        taken.push_back(ShuffleListExtensions::RemoveRandom(list));
        EXPECT_EQ(list.size(), before - 1);
    }
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, (std::vector<int>{1, 2, 3, 4}));
}

TEST(ShuffleListExtensions, EmptyListsRaiseIndexErrors) {
    std::vector<int> empty;
    try {
        // Must throw before reaching FAIL; an exception of an unrelated type passes the catch and
        // fails the test as well.
        ShuffleListExtensions::RandomItem(empty);
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Cannot select a random item from an empty list");
    }
    try {
        ShuffleListExtensions::RemoveRandom(empty);
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Cannot remove a random item from an empty list");
    }
}
