/*
 * Compares the output of engine::Format with exact strings: arguments picked by index, an optional
 * width after a comma and an optional pattern after a colon, and the rounding of ties.
 */
#include "engine/core/Format.h"

#include <gtest/gtest.h>

using engine::Format;

TEST(Format, CompositeItems) {
    struct Case {
        std::string text, expected;
    };
    // The Format calls run while this array is built, so the loop below only compares. Among the
    // edge cases, -0.004 to two decimals loses its minus sign, and an index without an argument
    // stays in the text.
    const Case cases[] = {
        {Format("GameController -> Downloading video with key: {0}", "prank_1"),
         "GameController -> Downloading video with key: prank_1"},
        {Format("prank_{0,12:000000000000}", 42), "prank_000000000042"},
        {Format("{0,4:0000}-{1,2:00}-{2,2:00}-{3,3:000}", 2024, 3, 5, 42), "2024-03-05-042"},
        {Format("{0:N0}", 1234567), "1,234,567"},
        {Format("{0:N0}", 1234.5), "1,235"},
        {Format("{0:N2}", -0.004), "0.00"},
        {Format("{0:0.#}", 12.34f), "12.3"},
        {Format("{0:0.#}", 12.0), "12"},
        {Format("{0:#,0}", 9876543), "9,876,543"},
        {Format("{0:#,0}", 0), "0"},
        {Format("{0:00}", 7), "07"},
        {Format("{0:F2}", 2.345), "2.35"},
        {Format("{0:D3}", -5), "-005"},
        {Format("{0}|{1}|{2}", true, 0.1f, 2.5), "True|0.1|2.5"},
        {Format("{0,-4}|{0,4}", "ab"), "ab  |  ab"},
        {Format("{{literal}} {0}", 1), "{literal} 1"},
        {Format("{1} {0}", "a", "b"), "b a"},
        {Format("missing {3} stays", 1), "missing {3} stays"},
        {Format("{0:0%}", 0.256), "26%"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(Format, RoundsHalfAwayFromZero) {
    EXPECT_EQ(Format("{0:0}", 0.5), "1");
    // Rounding ties to the even digit would give 2 here.
    EXPECT_EQ(Format("{0:0}", 2.5), "3");
    EXPECT_EQ(Format("{0:0}", -2.5), "-3");
    // The rounding carries into the integer part.
    EXPECT_EQ(Format("{0:0.0}", 9.96), "10.0");
}
