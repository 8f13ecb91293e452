/*
 * Builds layouts from short strings and checks their line starts, sizes, positions and glyphs. Box
 * widths are measured with the same font instead of being written as numbers, so the expected
 * breaks don't depend on which copy of the font is found. The tests start from Settings, a size 20
 * font in a box 200 high, and change single fields from there.
 */
#include "engine/text/TextLayout.h"

#include "engine/core/Log.h"
#include "tests/text/TestFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace engine {
namespace {

using test::Sans;

// The default width of 0 serves for measuring: Advance needs the whole text on one line, with no
// box edge to wrap at.
TextSettings Settings(float width = 0) {
    TextSettings s;
    s.font = Sans();
    s.fontSize = 20;
    s.width = width;
    s.height = 200;
    return s;
}

std::vector<std::uint32_t> Starts(const TextLayout& l) {
    std::vector<std::uint32_t> v;
    for (const TextLine& line : l.lines) v.push_back(line.startChar);
    return v;
}

float Advance(const std::string& text) { return TextLayout::Build(Settings(), text).width; }

TEST(TextLayoutTest, FontsLoadAndMissingOnesAreLogged) {
    ASSERT_TRUE(Sans());
    // The capture is made before the two failing loads so that it sees their messages, which must
    // name the path or the label given.
    LogCapture log;
    EXPECT_FALSE(Font::Load("/no/such/font.ttf"));
    EXPECT_TRUE(log.Contains("/no/such/font.ttf"));
    EXPECT_FALSE(Font::FromMemory({1, 2, 3}, "junk-font"));
    EXPECT_TRUE(log.Contains("junk-font"));
}

TEST(TextLayoutTest, WrapsAtSpacesAndReportsLineStarts) {
    float word = Advance("aaaa");
    TextLayout l = TextLayout::Build(Settings(word * 1.5f), "aaaa bbbb cccc");
    // A word and a half of width holds one word but not two. The space at a break is counted with
    // the line before it, so "aaaa " takes chars 0 to 4 and the next line starts at 5.
    EXPECT_EQ(Starts(l), (std::vector<std::uint32_t>{0, 5, 10}));
    for (const TextLine& line : l.lines) EXPECT_LE(line.width, word * 1.5f);
    // Two words fit on a line when the box allows.
    TextLayout wide = TextLayout::Build(Settings(Advance("aaaa bbbb") + 1), "aaaa bbbb cccc");
    EXPECT_EQ(Starts(wide), (std::vector<std::uint32_t>{0, 10}));
    // No wrapping: one line however long.
    TextSettings s = Settings(word);
    s.wrap = false;
    EXPECT_EQ(TextLayout::Build(s, "aaaa bbbb cccc").lines.size(), 1u);
}

TEST(TextLayoutTest, LineBreaksStartNewLinesAndStartsCountCharsNotBytes) {
    TextLayout l = TextLayout::Build(Settings(1000), "\u00e9t\u00e9\nb\n\nc\n");
    // A break belongs to the line it ends: three letters and a break are chars 0 to 3, so b starts
    // at 4. The break at the end of the text opens one more, empty line at 9.
    EXPECT_EQ(Starts(l), (std::vector<std::uint32_t>{0, 4, 6, 7, 9}));
    EXPECT_EQ(l.lines[1].startByte, 6u);  // é is two bytes
    EXPECT_GT(l.lines[1].top, l.lines[0].top);
    EXPECT_EQ(TextLayout::Build(Settings(), "").lines.size(), 1u);
}

TEST(TextLayoutTest, OverlongWordsBreakBetweenChars) {
    float box = Advance("mmm");
    TextLayout l = TextLayout::Build(Settings(box), "mmmmmmmm");
    // Eight chars at three to a line need three lines (3 + 3 + 2). The assert ends the test before
    // lines[1] is read if there are fewer.
    ASSERT_GE(l.lines.size(), 3u);
    EXPECT_EQ(l.lines[1].startChar, 3u);
    // The small allowance is for float rounding, as the box is exactly as wide as three chars.
    for (const TextLine& line : l.lines) EXPECT_LE(line.width, box + 0.01f);
}

TEST(TextLayoutTest, AlignmentPlacesLinesInTheBox) {
    TextSettings s = Settings(300);
    s.height = 100;
    float w = Advance("Hi");
    struct Case {
        HorizontalAlignment h;
        VerticalAlignment v;
        float x;
        // 0 is a real expected value, but -1 and -2 only mark the middle and the bottom: those
        // depend on the height of the built layout and are worked out in the loop.
        float top;
    } cases[] = {{HorizontalAlignment::Left, VerticalAlignment::Top, 0, 0},
                 {HorizontalAlignment::Center, VerticalAlignment::Middle, (300 - w) / 2, -1},
                 {HorizontalAlignment::Right, VerticalAlignment::Bottom, 300 - w, -2}};
    for (const Case& c : cases) {
        s.alignment = c.h;
        s.verticalAlignment = c.v;
        TextLayout l = TextLayout::Build(s, "Hi");
        const TextLine& line = l.lines[0];
        float expectedTop = c.top == 0 ? 0 : c.top == -1 ? (100 - l.height) / 2 : 100 - l.height;
        EXPECT_NEAR(line.x, c.x, 0.01f);
        EXPECT_NEAR(line.top, expectedTop, 0.01f);
        EXPECT_NEAR(l.glyphs[0].x, c.x, 1.0f);
    }
}

TEST(TextLayoutTest, RichTextSizesAndColoursReachTheGlyphs) {
    TextSettings s = Settings(1000);
    s.richText = true;
    TextLayout plain = TextLayout::Build(s, "ab");
    TextLayout l = TextLayout::Build(s, "a<size=40><color=#00FF00>b</color></size>");
    ASSERT_EQ(l.glyphs.size(), 2u);
    EXPECT_EQ(l.glyphs[1].color, (Color32{0, 255, 0, 255}));
    EXPECT_EQ(l.glyphs[1].face->PixelSize(), 40);
    // Counted in the text as written, tags included: a is 1 char, the size tag 9 and the colour
    // tag 15, so b is at 25.
    EXPECT_EQ(l.glyphs[1].sourceChar, 25u);
    EXPECT_GT(l.lines[0].height, plain.lines[0].height);
    // Bold uses the bold font when given, else a synthetic, wider bold.
    TextLayout synthetic = TextLayout::Build(s, "<b>ab</b>");
    EXPECT_TRUE(synthetic.glyphs[0].embolden);
    EXPECT_GT(synthetic.width, plain.width);
    s.boldFont = test::SansBold();
    TextLayout bold = TextLayout::Build(s, "<b>ab</b>");
    EXPECT_FALSE(bold.glyphs[0].embolden);
    // Compared by address, so AtSize has to return the same face object each time it is asked for
    // the same size.
    EXPECT_EQ(bold.glyphs[0].face, &s.boldFont->AtSize(20));
}

TEST(TextLayoutTest, WithoutAFontThereAreLinesButNoGlyphs) {
    TextSettings s = Settings(100);
    s.font = nullptr;
    TextLayout l = TextLayout::Build(s, "hello\nworld");
    EXPECT_TRUE(l.glyphs.empty());
    EXPECT_EQ(Starts(l), (std::vector<std::uint32_t>{0, 6}));
}

TEST(TextLayoutTest, AnyBytesLayOutWithoutCrashing) {
    // A fixed seed gives the same bytes on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    TextSettings s = Settings(120);
    s.richText = true;
    for (bool rtl : {false, true}) {
        s.rightToLeft = rtl;
        for (int round = 0; round < 40; ++round) {
            std::string bytes(random() % 200, '\0');
            for (char& c : bytes) c = static_cast<char>(random());
            // Every third round ends in tags left open, a huge size, Arabic and Hebrew letters and
            // a four-byte char, which random bytes would hardly ever form.
            if (round % 3 == 0) bytes += "<b><size=999999><color=#ffffffff>\u0644\u0627 (x) \u05d0\xF0\x9F\x98\x80";
            TextLayout l = TextLayout::Build(s, bytes);
            ASSERT_FALSE(l.lines.empty());
            // Equal to the size is allowed: a break at the very end opens a line that starts after
            // the last byte.
            for (const TextLine& line : l.lines) EXPECT_LE(line.startByte, bytes.size());
        }
    }
    // Nonsense settings are tamed rather than spread into glyph positions.
    TextSettings odd = Settings(std::nanf(""));
    odd.height = std::numeric_limits<float>::infinity();
    odd.fontSize = std::nanf("");
    odd.lineSpacing = -2;
    for (const LaidOutGlyph& g : TextLayout::Build(odd, "a b").glyphs) EXPECT_TRUE(std::isfinite(g.x) && std::isfinite(g.y));
    // Invalid bytes show as the replacement glyph.
    TextLayout l = TextLayout::Build(s, "\xFF");
    // s still has rich text and right to left set from the last pass of the loop above.
    ASSERT_EQ(l.glyphs.size(), 1u);
    EXPECT_EQ(l.glyphs[0].glyph, Sans()->AtSize(20).GlyphIndex(0xFFFD));
}

}  // namespace
}  // namespace engine
