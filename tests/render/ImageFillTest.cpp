/*
 * Draws images whose fill amount shows only part of them and checks which pixels of a small bitmap
 * end up covered. One parameterised test runs a table of straight and radial fills with a white
 * sprite and compares the bitmap, rendered as text, with the expected picture. Separate tests
 * cover the image type, the placement of the sprite under the fill and a rotated rectangle. No
 * test clears its bitmap first, so uncovered pixels rely on a new bitmap being transparent.
 */
#include "engine/render/Painter.h"
#include "tests/render/PixelTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// The meaning of origin depends on the method: 0 is left for Horizontal but bottom for Vertical
// and Radial360. In the radial cases 2 is the top and 3 the left.
struct FillCase {
    const char* name;
    FillMethod method;
    int origin;
    float amount;
    bool clockwise;
    const char* expected;  // 4x4 picture
};

class ImageFillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(ImageFillTest, CoversTheFilledPart) {
    const FillCase& c = GetParam();
    auto texture = Texture::Create(1, 1);
    // A single opaque texel gives every covered pixel the same colour, so the picture shows the
    // fill's shape alone, whatever the filter.
    texture->EditPixels().Set(0, 0, {255, 255, 255, 255});
    Sprite s = Sprite::FromTexture(texture);
    Bitmap b(4, 4);
    Painter p(b);
    ImageDraw d = test::SpriteDraw(s, {0, 0, 4, 4});
    d.type = ImageType::Filled;
    d.fillMethod = c.method;
    d.fillOrigin = c.origin;
    d.fillAmount = c.amount;
    d.fillClockwise = c.clockwise;
    p.DrawImage(d);
    EXPECT_EQ(test::Picture(b), c.expected);
}

constexpr const char* kAll = "####\n####\n####\n####\n";
constexpr const char* kNone = "....\n....\n....\n....\n";

// Radial amounts are fractions of a full turn from the origin: three quarters clockwise from the
// bottom passes left, top and right, leaving only the bottom-right quadrant empty. Amounts outside
// 0 to 1 act as the nearest end, and NaN draws nothing.
INSTANTIATE_TEST_SUITE_P(
    Fills, ImageFillTest,
    ::testing::Values(
        FillCase{"HalfFromLeft", FillMethod::Horizontal, 0, 0.5f, true, "##..\n##..\n##..\n##..\n"},
        FillCase{"QuarterFromRight", FillMethod::Horizontal, 1, 0.25f, true, "...#\n...#\n...#\n...#\n"},
        FillCase{"HalfFromBottom", FillMethod::Vertical, 0, 0.5f, true, "....\n....\n####\n####\n"},
        FillCase{"QuarterFromTop", FillMethod::Vertical, 1, 0.25f, true, "####\n....\n....\n....\n"},
        FillCase{"RadialQuarterFromTopClockwise", FillMethod::Radial360, 2, 0.25f, true, "..##\n..##\n....\n....\n"},
        FillCase{"RadialQuarterFromTopCounter", FillMethod::Radial360, 2, 0.25f, false, "##..\n##..\n....\n....\n"},
        FillCase{"RadialHalfFromLeftClockwise", FillMethod::Radial360, 3, 0.5f, true, "####\n####\n....\n....\n"},
        FillCase{"RadialThreeQuartersFromBottom", FillMethod::Radial360, 0, 0.75f, true, "####\n####\n##..\n##..\n"},
        FillCase{"RadialFull", FillMethod::Radial360, 0, 1.0f, true, kAll},
        FillCase{"Empty", FillMethod::Horizontal, 0, 0.0f, true, kNone},
        FillCase{"Negative", FillMethod::Radial360, 0, -1.0f, true, kNone},
        FillCase{"NotANumber", FillMethod::Vertical, 0, std::nanf(""), true, kNone},
        FillCase{"Overfull", FillMethod::Horizontal, 0, 3.0f, true, kAll}),
    [](const auto& info) { return std::string(info.param.name); });

// The type stays at its default here, so the half amount must have no effect and all four pixels
// are drawn.
TEST(ImageFillTest, OnlyFilledImagesHonourTheFillAmount) {
    Bitmap b(4, 1);
    Painter p(b);
    ImageDraw d;
    d.rect = {0, 0, 4, 1};
    d.fillAmount = 0.5f;
    p.DrawImage(d);
    EXPECT_EQ(test::Picture(b), "####\n");
}

TEST(ImageFillTest, FillKeepsTheSpriteInPlace) {
    // A half fill shows the left half of the sprite, not the whole sprite squeezed.
    auto texture = Texture::Create(2, 1);
    texture->EditPixels().Set(0, 0, {255, 0, 0, 255});
    texture->EditPixels().Set(1, 0, {0, 0, 255, 255});
    Sprite s = Sprite::FromTexture(texture);
    Bitmap b(4, 1);
    Painter p(b);
    ImageDraw d = test::SpriteDraw(s, {0, 0, 4, 1});
    d.type = ImageType::Filled;
    d.fillOrigin = static_cast<int>(OriginHorizontal::Right);
    d.fillAmount = 0.5f;
    // Point sampling keeps the colours pure. Bilinear sampling would read column 2 at texel
    // position 0.75 and mix in a quarter of red.
    d.filter = FilterMode::Point;
    p.DrawImage(d);
    EXPECT_EQ(b.At(1, 0).a, 0);
    EXPECT_EQ(b.At(2, 0), (Color32{0, 0, 255, 255}));
}

TEST(ImageFillTest, RadialFillOfARotatedImageTurnsWithIt) {
    Bitmap b(4, 4);
    Painter p(b);
    ImageDraw d;
    // The rectangle is centred on the origin so that the rotation turns it about its middle; the
    // translation, applied last, then moves it over the bitmap.
    d.rect = {-2, -2, 4, 4};
    d.transform = Matrix2D::Translation(2, 2) * Matrix2D::Rotation(90);
    d.type = ImageType::Filled;
    d.fillMethod = FillMethod::Radial360;
    d.fillOrigin = static_cast<int>(Origin360::Top);
    d.fillAmount = 0.25f;
    p.DrawImage(d);
    // The local top-right quadrant, turned a quarter clockwise, is the bottom-right one.
    EXPECT_EQ(test::Picture(b), "....\n....\n..##\n..##\n");
}

}  // namespace
}  // namespace engine
