/*
 * Builds text layouts with TextLayout::Build, paints them with TextRenderer::Draw into small
 * bitmaps, and compares the painted pixels with positions worked out from the layout. Settings
 * supplies a common 200 by 60 text box that the tests adjust, and InkIn reduces a bitmap region to
 * the bounding box of its visible pixels. Tests about glyph order, right-to-left text and the
 * fallback font look mostly at the layout itself. The last test covers the face and glyph caches,
 * whose stable addresses other tests depend on when they compare faces by pointer.
 */
#include "engine/text/TextRenderer.h"
#include "tests/text/TestFonts.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Columns (or rows) that hold any ink inside [x0, x1) x [y0, y1).
struct Ink {
    // The minimums start huge and the maximums at -1, so the first pixel sets all four. They are
    // updated together, so testing maxX is enough to know that something was found.
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    bool Any() const { return maxX >= 0; }
};

// A negative x1 or y1 means up to the bitmap's edge. The region is clipped to the bitmap, so it
// may hang over a side. The ends passed in are exclusive, but the returned maximums are the last
// inked column and row.
Ink InkIn(const Bitmap& b, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    if (x1 < 0) x1 = b.width;
    if (y1 < 0) y1 = b.height;
    Ink ink;
    // Alpha of 64 or less does not count as ink, so faint glyph edges can fall outside the box.
    // The position checks allow one pixel for that and for rounding.
    for (int y = std::max(0, y0); y < std::min(b.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(b.width, x1); ++x)
            if (b.At(x, y).a > 64) {
                ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
            }
    return ink;
}

TextSettings Settings(FontPtr font, float size = 24) {
    TextSettings s;
    s.font = std::move(font);
    s.fontSize = size;
    s.width = 200;
    s.height = 60;
    return s;
}

TEST(TextRenderTest, GlyphsAreDrawnWhereTheLayoutPutsThem) {
    TextSettings s = Settings(test::Sans());
    s.alignment = HorizontalAlignment::Right;
    TextLayout layout = TextLayout::Build(s, "H");
    ASSERT_EQ(layout.glyphs.size(), 1u);
    const LaidOutGlyph& g = layout.glyphs[0];
    const Glyph& glyph = g.face->GetGlyph(g.glyph, false);
    // Drawn at (20, 10), the 200 by 60 box keeps a margin of 20 columns at the sides and 10 rows
    // above and below, so misplaced ink still shows up instead of being cut off.
    Bitmap b(240, 80);
    Painter painter(b);
    TextRenderer::Draw(painter, layout, Matrix2D::Translation(20, 10), {255, 0, 0, 255});
    Ink ink = InkIn(b);
    ASSERT_TRUE(ink.Any());
    // The pen position is rounded to a whole pixel before the glyph's own offsets are applied.
    // glyph.top counts upwards from the baseline while rows grow downwards, so it is subtracted.
    int left = 20 + static_cast<int>(std::lround(g.x)) + glyph.left;
    int top = 10 + static_cast<int>(std::lround(g.y)) - glyph.top;
    EXPECT_NEAR(ink.minX, left, 1);
    EXPECT_NEAR(ink.maxX, left + glyph.width - 1, 1);
    EXPECT_NEAR(ink.minY, top, 1);
    EXPECT_NEAR(ink.maxY + 1, 10 + std::lround(g.y), 1);  // H sits on the baseline
    EXPECT_GT(ink.minX, 20 + 150);                        // right-aligned in a 200 box
    // One column in from the left edge lies inside the H's left stem. The colour must match the
    // tint exactly, while alpha may stay a little under 255 through partial coverage.
    Color32 stem = b.At(ink.minX + 1, (ink.minY + ink.maxY) / 2);
    EXPECT_EQ(stem.r, 255);
    EXPECT_EQ(stem.g, 0);
    EXPECT_GT(stem.a, 200);
}

TEST(TextRenderTest, WrappedLinesAreDrawnBelowEachOther) {
    TextSettings s = Settings(test::Sans());
    // Narrow enough that the two words cannot share a line, so the break falls at the space.
    s.width = 25;
    TextLayout layout = TextLayout::Build(s, "II II");
    ASSERT_EQ(layout.lines.size(), 2u);
    Bitmap b(60, 80);
    Painter painter(b);
    TextRenderer::Draw(painter, layout, Matrix2D{});
    // The second line's top divides the bitmap, so each line's ink is measured without the
    // other's.
    int split = static_cast<int>(layout.lines[1].top);
    Ink first = InkIn(b, 0, 0, 60, split), second = InkIn(b, 0, split, 60, 80);
    ASSERT_TRUE(first.Any());
    ASSERT_TRUE(second.Any());
    EXPECT_NEAR(first.minX, second.minX, 1);
}

TEST(TextRenderTest, TintFadesAndTransformsRotateText) {
    TextLayout layout = TextLayout::Build(Settings(test::Sans()), "I");
    Bitmap b(80, 80);
    Painter painter(b);
    // A tint with alpha 0 must leave the bitmap blank, which also lets the same bitmap serve the
    // rotated drawing below.
    TextRenderer::Draw(painter, layout, Matrix2D{}, {255, 255, 255, 0});
    EXPECT_FALSE(InkIn(b).Any());
    // A quarter turn clockwise about (40, 40): the tall I becomes a wide bar.
    TextRenderer::Draw(painter, layout, Matrix2D::Translation(40, 40) * Matrix2D::Rotation(90), {255, 255, 255, 255});
    // The product rotates first and then moves the origin to (40, 40), so a text point (x, y)
    // lands near (40 - y, 40 + x).
    Ink ink = InkIn(b);
    ASSERT_TRUE(ink.Any());
    EXPECT_GT(ink.maxX - ink.minX, 3 * (ink.maxY - ink.minY));
    EXPECT_LT(ink.maxX, 41);  // the top of the text now points to the left
}

TEST(TextRenderTest, ArabicSalamIsJoinedAndDrawnRightToLeft) {
    FontPtr font = test::Naskh();
    ASSERT_TRUE(font);
    TextSettings s = Settings(font, 32);
    s.rightToLeft = true;
    s.alignment = HorizontalAlignment::Right;
    // The string is stored in reading order: seen 0, lam 1, alef 2, meem 3. Lam and alef merge, so
    // four characters give three glyphs. Alef does not join to the letter after it, which leaves
    // meem in its isolated form.
    TextLayout layout = TextLayout::Build(s, "\u0633\u0644\u0627\u0645");  // سلام
    FontFace& face = font->AtSize(32);
    // Visual order, left to right: meem alone, lam-alef final ligature, seen initial.
    ASSERT_EQ(layout.glyphs.size(), 3u);
    EXPECT_EQ(layout.glyphs[0].glyph, face.GlyphIndex(0xFEE1));
    EXPECT_EQ(layout.glyphs[1].glyph, face.GlyphIndex(0xFEFC));
    EXPECT_EQ(layout.glyphs[2].glyph, face.GlyphIndex(0xFEB3));
    // Glyph 0 stands for a missing character. Without this check, a font lacking these forms could
    // match the three comparisons above with 0 on both sides.
    for (char32_t form : {0xFEE1, 0xFEFC, 0xFEB3}) EXPECT_NE(face.GlyphIndex(form), 0u);
    // sourceChar indexes the stored text, not the screen order. The ligature reports the first of
    // its two letters, lam at 1.
    EXPECT_EQ(layout.glyphs[0].sourceChar, 3u);
    EXPECT_EQ(layout.glyphs[1].sourceChar, 1u);
    EXPECT_EQ(layout.glyphs[2].sourceChar, 0u);
    EXPECT_LT(layout.glyphs[0].x, layout.glyphs[1].x);
    EXPECT_LT(layout.glyphs[1].x, layout.glyphs[2].x);

    // Drawn alone, the first letter lands right of the last one.
    Bitmap b(240, 80);
    Painter painter(b);
    TextRenderer::Draw(painter, layout, Matrix2D::Translation(20, 10));
    // Searches only the columns the glyph should cover, using the same shift of 20 as the drawing.
    auto inkOf = [&](const LaidOutGlyph& g) {
        const Glyph& glyph = g.face->GetGlyph(g.glyph, false);
        int x = 20 + static_cast<int>(std::lround(g.x)) + glyph.left;
        return InkIn(b, x, 0, x + glyph.width, 80);
    };
    Ink meem = inkOf(layout.glyphs[0]), seen = inkOf(layout.glyphs[2]);
    ASSERT_TRUE(meem.Any());
    ASSERT_TRUE(seen.Any());
    EXPECT_LT(meem.minX, seen.minX);
    EXPECT_GT(InkIn(b).maxX, 20 + 170);  // right-aligned

    // A plain label leaves the same letters unjoined, in the order given.
    s.rightToLeft = false;
    TextLayout plain = TextLayout::Build(s, "\u0633\u0644\u0627\u0645");
    ASSERT_EQ(plain.glyphs.size(), 4u);
    EXPECT_EQ(plain.glyphs[0].sourceChar, 0u);
    EXPECT_LT(plain.glyphs[0].x, plain.glyphs[3].x);
}

// Without a right-to-left letter the text is laid out as written: "Oops!" keeps its "!" last.
TEST(TextRenderTest, ARightToLeftLabelLeavesLatinOnlyTextLeftToRight) {
    TextSettings s = Settings(test::Sans(), 24);
    s.rightToLeft = true;
    for (const char* text : {"Oops!", "(Retry)", "...loading"}) {
        TextLayout layout = TextLayout::Build(s, text);
        ASSERT_FALSE(layout.glyphs.empty());
        // Glyph i coming from character i shows that nothing was reordered, merged or dropped.
        for (std::size_t i = 0; i < layout.glyphs.size(); ++i) EXPECT_EQ(layout.glyphs[i].sourceChar, i) << text;
    }
    // Meem is character 0 and "!" character 1. Read from right to left, the "!" ends up leftmost
    // and so becomes glyph 0.
    TextLayout mixed = TextLayout::Build(s, "\u0645!");
    ASSERT_EQ(mixed.glyphs.size(), 2u);
    EXPECT_EQ(mixed.glyphs[0].sourceChar, 1u) << "with an Arabic letter the base direction is right to left";
}

TEST(TextRenderTest, LatinInsideArabicComesFromTheFallbackFontInItsOwnOrder) {
    TextSettings s = Settings(test::Naskh(), 24);
    s.rightToLeft = true;
    s.fallbackFont = test::Sans();
    TextLayout layout = TextLayout::Build(s, "\u0645 (ab)");
    // Faces are compared by address below, which works because asking for the same font and size
    // again returns the same face.
    FontFace& latin = test::Sans()->AtSize(24);
    // Left to right on screen: "(ab)" then the meem.
    ASSERT_EQ(layout.glyphs.size(), 6u);
    // Comparing glyph ids checks that the brackets open and close the right way on screen,
    // whichever character each came from. Glyph 4, the space, is left unchecked.
    std::vector<std::uint32_t> expected = {latin.GlyphIndex('('), latin.GlyphIndex('a'), latin.GlyphIndex('b'), latin.GlyphIndex(')')};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(layout.glyphs[i].face, &latin) << i;
        EXPECT_EQ(layout.glyphs[i].glyph, expected[i]) << i;
    }
    EXPECT_EQ(layout.glyphs[5].face, &test::Naskh()->AtSize(24));
    EXPECT_EQ(layout.glyphs[5].sourceChar, 0u);
}

TEST(TextRenderTest, GlyphsAreCachedPerSize) {
    FontPtr font = test::Sans();
    FontFace& small = font->AtSize(12);
    FontFace& big = font->AtSize(48);
    EXPECT_NE(&small, &big);
    // A size of 12.2 shares the face made for 12, so close fractional sizes do not each build a
    // cache.
    EXPECT_EQ(&font->AtSize(12.2f), &small);
    std::uint32_t id = small.GlyphIndex('A');
    const Glyph& a = small.GetGlyph(id, false);
    // The same address means the glyph was not rendered again.
    EXPECT_EQ(&small.GetGlyph(id, false), &a);
    // The id found through the small face is valid for the big one too. At four times the size,
    // more than three times the height leaves room for pixel rounding.
    EXPECT_GT(big.GetGlyph(id, false).height, a.height * 3);
    EXPECT_GT(small.GetGlyph(id, true).width, a.width);
}

}  // namespace
}  // namespace engine
