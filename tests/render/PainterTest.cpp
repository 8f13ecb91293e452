/*
 * Checks the software painter pixel by pixel on tiny bitmaps, where the expected result can be
 * worked out by hand. It goes from plain and translucent fills through rotated and scaled quads to
 * sprites, nine-slice images and alpha masks. A painter draws into the bitmap it was given and
 * follows that bitmap when it changes size. Sprite draws can be answered from a cache of resampled
 * pixels, so some tests repeat a draw to compare cached results with fresh ones.
 */
#include "engine/render/Painter.h"
#include "engine/render/PixelOps.h"
#include "tests/render/PixelTestUtil.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

using test::Near;
using test::Picture;

constexpr Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// Colours are listed row by row from the top left, at most w * h of them.
TexturePtr MakeTexture(int w, int h, std::initializer_list<Color32> colors) {
    auto t = Texture::Create(w, h);
    int i = 0;
    for (Color32 c : colors) t->EditPixels().Set(i % w, i / w, c), ++i;
    return t;
}

TEST(PainterTest, FillRectCoversPixelsWhoseCentreIsInside) {
    Bitmap b(5, 4);
    Painter p(b);
    // The rectangle spans x from 1 to 3.4. The centres 1.5 and 2.5 lie inside and 3.5 does not, so
    // two columns are filled.
    p.FillRect({1, 1, 2.4f, 2}, kRed);
    EXPECT_EQ(Picture(b), ".....\n.##..\n.##..\n.....\n");
    EXPECT_EQ(b.At(1, 1), kRed);
}

TEST(PainterTest, ClipLimitsDrawingButNotClear) {
    Bitmap b(4, 4);
    Painter p(b);
    // The clip reaches past the right edge, so it has to be cut to the target as well.
    p.SetClip({2, 0, 10, 2});
    p.FillRect({0, 0, 4, 4}, kRed);
    EXPECT_EQ(Picture(b), "..##\n..##\n....\n....\n");
    p.Clear(kBlue);
    EXPECT_EQ(b.At(0, 3), kBlue);
}

TEST(PainterTest, FollowsTheTargetWhenItIsResized) {
    Bitmap b(8, 8);
    Painter p(b);
    p.SetClip({0, 0, 6, 6});
    b = Bitmap(3, 2);  // a smaller window: drawing must stay inside
    p.FillRect({0, 0, 100, 100}, kRed);
    EXPECT_EQ(Picture(b), "###\n###\n");
    p.ResetClip();
    // Resized after the clip was reset: all five columns must fill, so the reset may not have
    // fixed the clip at the earlier 3x2 size.
    b = Bitmap(5, 1);
    p.FillRect({0, 0, 100, 100}, kRed);
    EXPECT_EQ(Picture(b), "#####\n");
}

TEST(PainterTest, TranslucentFillBlendsOverTheTarget) {
    Bitmap b(2, 1);
    Painter p(b);
    p.Clear(kBlue);
    p.FillRect({0, 0, 1, 1}, {255, 0, 0, 128});
    // Red is 255 * 128 / 255 = 128, and the blue below keeps the remaining 127 / 255.
    EXPECT_TRUE(Near(b.At(0, 0), {128, 0, 127, 255}));
    EXPECT_EQ(b.At(1, 0), kBlue);
}

// Rows of every length up to past two vector widths, over opaque pixels and, here and there,
// translucent ones: each pixel is exactly the scalar source-over of the colour.
TEST(PainterTest, TranslucentFillRowsMatchTheScalarSourceOverExactly) {
    // The alphas include 1 and 254, next to the ends of the range, where a rounding difference
    // between two ways of blending would easily show.
    for (Color32 color : {Color32{255, 0, 0, 1}, Color32{10, 200, 90, 128}, Color32{255, 255, 255, 254}, Color32{0, 0, 0, 77}}) {
        for (int width = 1; width <= 19; ++width) {
            // One extra column on each side of the filled span shows whether a row writes too far.
            Bitmap b(width + 2, 2);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < b.width; ++x)
                    b.Set(x, y, {std::uint8_t(x * 37), std::uint8_t(y * 91 + x), std::uint8_t(200 - x),
                                 std::uint8_t(y == 1 && x % 5 == 3 ? 90 : 255)});
            const Bitmap before = b;
            Painter p(b);
            p.FillRect({1, 0, float(width), 2}, color);
            const std::uint32_t solid = PixelOps::Premultiply(color);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < b.width; ++x) {
                    const std::uint8_t* was = before.pixels.data() + (y * b.width + x) * 4;
                    // With width 3 the bitmap has five columns: 1 to 3 must be blended, while 0
                    // and 4 must keep their old bytes.
                    const std::uint32_t want = x >= 1 && x <= width ? PixelOps::Over(PixelOps::Load(was), solid) : PixelOps::Load(was);
                    ASSERT_EQ(PixelOps::Load(b.pixels.data() + (y * b.width + x) * 4), want)
                        << "alpha " << int(color.a) << ", width " << width << ", at " << x << "," << y;
                }
        }
    }
}

TEST(PainterTest, RotatedQuadLandsWhereTheTransformPutsIt) {
    Bitmap b(4, 4);
    Painter p(b);
    // Quarter turn clockwise about the origin, then two pixels right: (x, y) -> (2 - y, x).
    p.FillQuad({0, 0, 4, 2}, Matrix2D::Translation(2, 0) * Matrix2D::Rotation(90), kRed);
    // The right-hand matrix applies first. Corner (0, 0) goes to (2, 0) and (4, 2) goes to (0, 4),
    // so the 4x2 quad fills two columns and four rows.
    EXPECT_EQ(Picture(b), "##..\n##..\n##..\n##..\n");
}

TEST(PainterTest, RotatedEdgesAreAntiAliasedAndKeepTheArea) {
    Bitmap b(12, 12);
    Painter p(b);
    p.FillQuad({-3, -3, 6, 6}, Matrix2D::Translation(6, 6) * Matrix2D::Rotation(45), kRed);
    double area = 0;
    int partial = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // Alpha on an empty target equals the covered share of the pixel, so the sum
            // approximates the area of the 6x6 square, 36.
            area += b.At(x, y).a / 255.0;
            partial += b.At(x, y).a > 0 && b.At(x, y).a < 255;
        }
    EXPECT_NEAR(area, 36, 1.5);  // the corners lose a little
    EXPECT_GT(partial, 8);
    EXPECT_EQ(b.At(6, 6), kRed);
    EXPECT_EQ(b.At(0, 0).a, 0);
    EXPECT_EQ(b.At(1, 6).a, 0);  // just outside the left corner (6 - 3 * sqrt 2 = 1.76)
}

TEST(PainterTest, ScaledQuadUsesItsCentreAsPivot) {
    Bitmap b(6, 6);
    Painter p(b);
    // Scaling works about the origin, so the quad is given centred on it and moved afterwards: x
    // runs from -1 * 2 + 3 = 1 to 5, and y from -2 * 0.5 + 3 = 2 to 4.
    Matrix2D m = Matrix2D::Translation(3, 3) * Matrix2D::Scale(2, 0.5f);
    p.FillQuad({-1, -2, 2, 4}, m, kRed);  // 4 wide, 2 high around (3, 3)
    EXPECT_EQ(Picture(b), "......\n......\n.####.\n.####.\n......\n......\n");
}

TEST(PainterTest, DegenerateTransformsDrawNothing) {
    Bitmap b(4, 4);
    Painter p(b);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    p.FillQuad({0, 0, 4, 4}, Matrix2D::Scale(0, 1), kRed);
    p.FillQuad({0, 0, 4, 4}, Matrix2D::Translation(nan, 0), kRed);
    // Finite but enormous: it ends at x = 0, exactly where the target begins, so no pixel is
    // inside.
    p.FillQuad({0, 0, 1e30f, 1e30f}, Matrix2D::Translation(-1e30f, 0), kRed);
    p.FillRect({0, 0, -3, 4}, kRed);
    EXPECT_EQ(Picture(b), "....\n....\n....\n....\n");
    p.FillRect({-1e9f, -1e9f, 2e9f, 2e9f}, kRed);  // huge but valid: clipped to the target
    EXPECT_EQ(b.At(3, 3), kRed);
}

TEST(PainterTest, SpriteIsScaledWithNearestSampling) {
    Sprite s = Sprite::FromTexture(MakeTexture(2, 2, {kRed, kGreen, kBlue, kWhite}));
    Bitmap b(4, 4);
    Painter p(b);
    ImageDraw d = test::SpriteDraw(s, {0, 0, 4, 4});
    d.filter = FilterMode::Point;
    p.DrawImage(d);
    EXPECT_EQ(b.At(0, 0), kRed);
    // Each texel covers 2x2 pixels. Pixel 1 has its centre at 1.5 / 2 = 0.75, still in texel 0,
    // while pixel 2 is at 1.25, in texel 1.
    EXPECT_EQ(b.At(1, 1), kRed);
    EXPECT_EQ(b.At(2, 1), kGreen);
    EXPECT_EQ(b.At(1, 2), kBlue);
    EXPECT_EQ(b.At(3, 3), kWhite);
}

TEST(PainterTest, BilinearSamplingInterpolatesAndClampsAtTheEdges) {
    Sprite s = Sprite::FromTexture(MakeTexture(2, 1, {{0, 0, 0, 255}, kWhite}));
    Bitmap b(4, 1);
    Painter p(b);
    ImageDraw d = test::SpriteDraw(s, {0, 0, 4, 1});
    p.DrawImage(d);
    // A pixel samples at (x + 0.5) / 2 - 0.5 between the texel centres: -0.25, 0.25, 0.75 and
    // 1.25. The outer two clamp to the end texels, and the inner ones give 255 * 0.25 = 64 and 255
    // * 0.75 = 191.
    EXPECT_TRUE(Near(b.At(0, 0), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(b.At(1, 0), {64, 64, 64, 255}));
    EXPECT_TRUE(Near(b.At(2, 0), {191, 191, 191, 255}));
    EXPECT_TRUE(Near(b.At(3, 0), kWhite));
}

TEST(PainterTest, TintMultipliesTheSpriteAndItsAlpha) {
    Sprite s = Sprite::FromTexture(MakeTexture(1, 1, {kWhite}));
    Bitmap b(2, 1);
    Painter p(b);
    p.Clear({0, 0, 0, 255});
    ImageDraw d = test::SpriteDraw(s, {0, 0, 1, 1});
    d.color = {255, 128, 0, 255};
    p.DrawImage(d);
    d.rect = {1, 0, 1, 1};
    // The tint's alpha scales the opaque white sprite to half coverage, which over black leaves
    // 128.
    d.color = {255, 255, 255, 128};
    p.DrawImage(d);
    EXPECT_TRUE(Near(b.At(0, 0), {255, 128, 0, 255}));
    EXPECT_TRUE(Near(b.At(1, 0), {128, 128, 128, 255}));
}

TEST(PainterTest, SpriteAlphaIsBlendedWithoutDarkFringes) {
    // A transparent texel next to an opaque one must not pull in its (black) colour.
    Sprite s = Sprite::FromTexture(MakeTexture(2, 1, {{0, 0, 0, 0}, kWhite}));
    Bitmap b(4, 1);
    Painter p(b);
    p.Clear(kWhite);
    ImageDraw d = test::SpriteDraw(s, {0, 0, 4, 1});
    p.DrawImage(d);
    // Pixel 1 takes a quarter of the white texel. Mixed premultiplied, it adds 64 to 191 of the
    // background and stays white; mixed as straight colour it would come out near 207, a dark
    // fringe.
    for (int x = 0; x < 4; ++x) EXPECT_TRUE(Near(b.At(x, 0), kWhite)) << x;
}

TEST(PainterTest, NineSliceKeepsCornersAndStretchesTheMiddle) {
    // 3x3 sprite, one-texel borders: corners red/green/blue/white, edges and centre grey.
    const Color32 g{128, 128, 128, 255};
    Sprite s = Sprite::FromTexture(MakeTexture(3, 3, {kRed, g, kGreen, g, g, g, kBlue, g, kWhite}), Border{1, 1, 1, 1});
    Bitmap b(8, 6);
    Painter p(b);
    ImageDraw d = test::SpriteDraw(s, {0, 0, 8, 6});
    d.type = ImageType::Sliced;
    d.filter = FilterMode::Point;
    p.DrawImage(d);
    EXPECT_EQ(b.At(0, 0), kRed);
    EXPECT_EQ(b.At(7, 0), kGreen);
    EXPECT_EQ(b.At(0, 5), kBlue);
    EXPECT_EQ(b.At(7, 5), kWhite);
    // These pixels lie directly beside the corners or in the centre, so they show that no corner
    // grew with the rectangle.
    for (Color32 c : {b.At(1, 0), b.At(6, 0), b.At(0, 1), b.At(4, 3), b.At(7, 4)}) EXPECT_EQ(c, g);

    // Twice the border scale: each corner is 2x2 pixels.
    Bitmap b2(8, 6);
    Painter p2(b2);
    d.borderScale = 2;
    p2.DrawImage(d);
    // The corners now reach over pixels 0 to 1 and, on the far side, from 8 - 2 = 6 and 6 - 2 = 4
    // on, so (2, 2) is the first pixel of the middle.
    EXPECT_EQ(b2.At(1, 1), kRed);
    EXPECT_EQ(b2.At(6, 4), kWhite);
    EXPECT_EQ(b2.At(2, 2), g);

    // Borders wider than the rectangle shrink together instead of overlapping.
    Bitmap b3(2, 2);
    Painter p3(b3);
    d.rect = {0, 0, 2, 2};
    // Two borders of 4 pixels want 8 where there are 2, so both shrink to a quarter, one pixel
    // each.
    d.borderScale = 4;
    p3.DrawImage(d);
    EXPECT_EQ(b3.At(0, 0), kRed);
    EXPECT_EQ(b3.At(1, 1), kWhite);
}

TEST(PainterTest, SpriteRectSelectsAnAtlasRegionWithoutBleeding) {
    auto atlas = MakeTexture(4, 1, {kRed, kRed, kGreen, kGreen});
    Sprite s{atlas, {2, 0, 2, 1}, {}};
    Bitmap b(8, 1);
    Painter p(b);
    ImageDraw d = test::SpriteDraw(s, {0, 0, 8, 1});
    p.DrawImage(d);
    // The region starts at texel 2. Pixel 0 samples a point left of that texel's centre, where
    // bilinear filtering would mix in red from texel 1 unless it clamps to the sprite's rectangle.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(b.At(x, 0), kGreen) << x;
}

TEST(PainterTest, MissingSpriteDrawsItsColourAsPlaceholder) {
    // A texture without pixels, the same state in which a failed load leaves one.
    Sprite missing = Sprite::FromTexture(std::make_shared<Texture>());
    Bitmap b(2, 2);
    Painter p(b);
    ImageDraw d;
    d.sprite = &missing;
    d.rect = {0, 0, 2, 2};
    d.color = kBlue;
    p.DrawImage(d);
    EXPECT_EQ(b.At(1, 1), kBlue);
    // A texture whose buffer no longer matches its size draws nothing rather than read past it.
    auto torn = Texture::Create(4, 4);
    torn->EditPixels().pixels.resize(3);
    Sprite tornSprite = Sprite::FromTexture(torn);
    d.sprite = &tornSprite;
    d.color = kRed;
    p.DrawImage(d);
    // Still blue: the placeholder colour is for empty textures, not for one whose 3 bytes fall
    // short of the 64 it needs.
    EXPECT_EQ(b.At(1, 1), kBlue);
}

TEST(PainterTest, RenderTextureChangesAreSeenByTheNextDraw) {
    auto t = Texture::Create(1, 1);
    t->EditPixels().Set(0, 0, kRed);
    Sprite s = Sprite::FromTexture(t);
    Bitmap b(1, 1);
    Painter p(b);
    ImageDraw d = test::SpriteDraw(s, {0, 0, 1, 1});
    for (int frame = 0; frame < 3; ++frame) {  // the later draws come from the resample cache
        p.DrawImage(d);
        EXPECT_EQ(b.At(0, 0), kRed);
    }
    // Asking for editable pixels must make the cached resample stale, or the next draw would still
    // show red.
    t->EditPixels().Set(0, 0, kGreen);
    p.DrawImage(d);
    EXPECT_EQ(b.At(0, 0), kGreen);
}

// Draws `d` on a cleared target `frames` times with one painter; returns the last frame.
Bitmap DrawFrames(const ImageDraw& d, int frames, int w, int h) {
    Bitmap b(w, h);
    Painter p(b);
    for (int i = 0; i < frames; ++i) {
        // Cleared in each round, because a translucent image drawn over its own last result would
        // grow denser and the frames could not be compared.
        p.Clear({10, 20, 30, 255});
        p.DrawImage(d);
    }
    return b;
}

TEST(PainterTest, RepeatedDrawsFromTheCacheMatchTheFirstDraw) {
    auto t = Texture::Create(6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) t->EditPixels().Set(x, y, {std::uint8_t(x * 50), std::uint8_t(y * 50), 200, std::uint8_t(100 + x * 30)});
    Sprite s = Sprite::FromTexture(t, Border{2, 2, 2, 2});
    ImageDraw d;
    d.sprite = &s;
    d.type = ImageType::Sliced;
    d.color = {255, 200, 100, 180};
    d.rect = {-10, -6, 20, 12};
    // The rectangle is centred on the origin, so it covers x from -3 to 27 and y from 0 to 18. Its
    // edges fall on whole pixels and part of it is off the left side, and the cached draw must
    // match exactly.
    d.transform = Matrix2D::Translation(12, 9) * Matrix2D::Scale(1.5f, 1.5f);
    EXPECT_EQ(DrawFrames(d, 3, 40, 30).pixels, DrawFrames(d, 1, 40, 30).pixels);

    // Fractional size and place: the same pixels are covered.
    d.transform = Matrix2D::Translation(12.3f, 9.7f) * Matrix2D::Scale(1.37f, 1.21f);
    d.type = ImageType::Filled;
    d.fillAmount = 0.6f;
    Bitmap first = DrawFrames(d, 1, 40, 30), cached = DrawFrames(d, 3, 40, 30);
    Bitmap background(40, 30);
    Painter(background).Clear({10, 20, 30, 255});
    // Without this the loop below would also pass if neither version drew anything.
    ASSERT_NE(first.pixels, background.pixels);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            EXPECT_EQ(first.At(x, y) == background.At(x, y), cached.At(x, y) == background.At(x, y)) << x << "," << y;
}

TEST(PainterTest, MaskIsDrawnWithColourTimesCoverage) {
    const std::uint8_t coverage[] = {255, 128, 0, 255};
    AlphaMask m{coverage, 2, 2, 2};
    Bitmap b(4, 4);
    Painter p(b);
    p.Clear({0, 0, 0, 255});
    p.DrawMask(m, 3, 3, kWhite);  // only its top-left texel is inside
    // Shifted left by one, so the mask's right column, 128 above 255, lands on column 0.
    p.DrawMask(m, -1, 0, kWhite);
    EXPECT_EQ(b.At(3, 3), kWhite);
    EXPECT_TRUE(Near(b.At(0, 0), {128, 128, 128, 255}));
    EXPECT_EQ(b.At(0, 1), kWhite);
    // Through a transform: twice the size.
    Bitmap big(4, 4);
    Painter q(big);
    q.DrawMask(m, {0, 0, 2, 2}, Matrix2D::Scale(2, 2), kRed);
    EXPECT_EQ(big.At(0, 0).a, 255);
    EXPECT_EQ(big.At(3, 3).a, 255);
    // The bottom-left texel has coverage 0; filtering may bring in some of its neighbours, but
    // less than half.
    EXPECT_LT(big.At(0, 3).a, 128);
}

}  // namespace
}  // namespace engine
