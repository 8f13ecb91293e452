#include "engine/text/Bidi.h"
#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(BidiTest, RunsAreReorderedByLevel) {
    struct Case {
        std::vector<std::uint8_t> levels;
        std::vector<int> order;
    } cases[] = {
        {{0, 0, 0}, {0, 1, 2}},
        {{1, 1, 1}, {2, 1, 0}},
        {{1, 2, 1}, {2, 1, 0}},        // a left-to-right island inside right-to-left text
        {{0, 1, 1, 0}, {0, 2, 1, 3}},
        {{1, 2, 2, 1}, {3, 1, 2, 0}},  // the island keeps its own order
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Bidi::VisualOrder(c.levels), c.order);
}

TEST(BidiTest, ArabicIsJoinedIntoPresentationForms) {
    // سلام: seen initial, then lam-alef as one final ligature, then meem alone.
    auto chars = Utf8::Decode("\u0633\u0644\u0627\u0645").chars;
    BidiParagraph p = Bidi::Analyze(chars, true);
    EXPECT_EQ(p.chars, (std::vector<char32_t>{0xFEB3, 0xFEFC, Bidi::LigatureFill, 0xFEE1}));  // the ligature on the lam
    EXPECT_EQ(p.levels, (std::vector<std::uint8_t>{1, 1, 1, 1}));
}

TEST(BidiTest, LatinInsideArabicKeepsItsDirection) {
    auto chars = Utf8::Decode("\u0645 (ab)").chars;
    BidiParagraph p = Bidi::Analyze(chars, true);
    EXPECT_EQ(p.levels[0], 1);
    EXPECT_EQ(p.levels[3], 2);  // 'a'
    EXPECT_EQ(p.levels[4], 2);
    // Brackets around the Latin word take the right-to-left level.
    EXPECT_EQ(p.levels[2], 1);
    EXPECT_EQ(p.levels[5], 1);
}

TEST(BidiTest, LeftToRightTextIsLeftAlone) {
    auto chars = Utf8::Decode("\u0633\u0644 (x)").chars;
    BidiParagraph p = Bidi::Analyze(chars, false);
    EXPECT_EQ(p.chars, chars);
    EXPECT_EQ(p.levels, std::vector<std::uint8_t>(chars.size(), 0));
}

}  // namespace
}  // namespace engine
