/*
 * Checks the conversion between zero-based clip indexes and "prank_" keys numbered from one, and
 * the UTC time stamps as text and as a number.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "Assets/_Content/__Scripts/Utils.h"

using com::Brackenlow::Snortlock::Utils;

TEST(Utils, PrankKeysAreTwelveDigitsOfKeyPlusOne) {
    EXPECT_EQ(Utils::GetPrankKey(0), "prank_000000000001");
    EXPECT_EQ(Utils::GetPrankKey(41), "prank_000000000042");
    // Twelve digits is a minimum width: 999999999999 plus one needs thirteen, and none is cut off.
    EXPECT_EQ(Utils::GetPrankKey(999999999999), "prank_1000000000000");
    // 2147483646 is the largest index that comes back, since its key holds 2147483647, the int32
    // maximum.
    for (std::int64_t key : {0, 41, 2147483646}) EXPECT_EQ(Utils::GetPrankIndex(Utils::GetPrankKey(key)), key);
}

TEST(Utils, PrankIndexReadsTheNumberLeftAfterRemovingEveryPrefix) {
    struct Case {
        const char* key;
        std::optional<std::int32_t> index;
    };
    // The index is the number less one, so "prank_prank_7" gives 6. Outer spaces and a single sign
    // are accepted. -2147483648 fits an int32 itself, but one less does not, so it yields no
    // index.
    const Case cases[] = {
        {"prank_000000000001", 0},
        {"prank_prank_7", 6},
        {"praprank_nk_3", std::nullopt},  // one pass: the "prank_3" it leaves is not searched again
        {"  prank_12 ", 11},
        {"prank_+5", 4},
        {"prank_-5", -6},
        {"prank_", std::nullopt},
        {"prank_12abc", std::nullopt},
        {"prank_+-5", std::nullopt},
        {"prank_2147483648", std::nullopt},
        {"prank_-2147483648", std::nullopt},
        {"clip", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils::GetPrankIndex(c.key), c.index) << c.key;
}

TEST(Utils, TimeStampsAreTheUtcFieldsOfTheTime) {
    using namespace std::chrono;
    const auto at = sys_days{year{2024} / March / 5} + hours{14} + minutes{7} + seconds{9} + milliseconds{42};
    EXPECT_EQ(Utils::GetTimeStampAsString(at), "2024-03-05-14-07-09-042");
    EXPECT_EQ(Utils::GetTimeStampAsLong(at), 20240305140709042);
    const auto midnight = sys_days{year{1999} / December / 31} + hours{23} + minutes{59} + seconds{59} + milliseconds{999};
    EXPECT_EQ(Utils::GetTimeStampAsString(midnight), "1999-12-31-23-59-59-999");
    // Without an argument the value changes, so only its length is checked: 4 year digits, five
    // pairs and 3 for milliseconds make 17.
    EXPECT_EQ(std::to_string(Utils::GetTimeStampAsLong()).size(), 17u);
}
