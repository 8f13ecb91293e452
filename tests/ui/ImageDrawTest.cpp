/*
 * Draws images through the canvas into a bitmap and checks single pixels or a text picture of the
 * whole frame. A frame starts out transparent, so an alpha of zero means that nothing was painted
 * there. Each test sets up its canvas before adding elements, and every Draw call paints the
 * current state afresh, which lets a test change a property and compare again.
 */
#include "engine/render/ImageDraw.h"

#include "engine/render/Painter.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "tests/render/PixelTestUtil.h"
#include "tests/ui/UiTestScene.h"

namespace engine::test {
namespace {

class ImageDrawTest : public UiTestScene {
protected:
    Image* AddImage(const std::string& name, Vector2 position, Vector2 size, Color color) {
        auto* image = Element(name, canvasObject, position, size)->gameObject().AddComponent<Image>();
        image->color = color;
        return image;
    }
    Bitmap Draw() {
        // The size comes from Screen, so the frame follows whatever SetUpCanvas chose.
        Bitmap frame(Screen::width(), Screen::height());
        Painter painter(frame);
        Canvas::DrawAll(painter);
        return frame;
    }
};

TEST_F(ImageDrawTest, HalfHorizontalFillCoversTheLeftHalfOnAScaledCanvas) {
    SetUpCanvas(16, 8, 2);  // 32x16 reference units on a 16x8 screen
    auto* bar = AddImage("bar", {0, 0}, {24, 8}, {1, 0, 0, 1});  // 12x4 pixels at (2, 2)
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Horizontal;
    bar->fillOrigin = int(OriginHorizontal::Left);
    bar->fillAmount = 0.5f;
    EXPECT_EQ(Picture(Draw()),
              "................\n"
              "................\n"
              "..######........\n"
              "..######........\n"
              "..######........\n"
              "..######........\n"
              "................\n"
              "................\n");
    // The bar covers columns 2..13, so the right half starts at column 8. Columns 7 and 8 are
    // checked because they lie on either side of the fill edge.
    bar->fillOrigin = int(OriginHorizontal::Right);
    Bitmap frame = Draw();
    EXPECT_TRUE(Near(frame.At(8, 3), {255, 0, 0, 255}));
    EXPECT_EQ(frame.At(7, 3).a, 0);
}

TEST_F(ImageDrawTest, LaterSiblingsDrawOverEarlierOnesAndGroupsFade) {
    SetUpCanvas(8, 8);
    AddImage("back", {0, 0}, {8, 8}, {0, 0, 1, 1});
    auto* front = AddImage("front", {0, 0}, {4, 4}, {1, 1, 1, 1});
    Bitmap frame = Draw();
    EXPECT_TRUE(Near(frame.At(4, 4), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(frame.At(0, 0), {0, 0, 255, 255}));

    auto* group = front->gameObject().AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    // Half white over blue gives 0.5 * 255 = 128 in red and green, while blue stays at 255. The
    // tolerance of 2 allows for rounding.
    EXPECT_TRUE(Near(Draw().At(4, 4), {128, 128, 255, 255}, 2));
    front->gameObject().SetActive(false);
    EXPECT_TRUE(Near(Draw().At(4, 4), {0, 0, 255, 255}));
}

TEST_F(ImageDrawTest, RendererAlphaMultipliesTheColour) {
    SetUpCanvas(4, 4);
    auto* image = AddImage("image", {0, 0}, {4, 4}, {1, 0, 0, 1});
    // The renderer alpha and the colour's alpha are separate factors: 0 * 1 paints nothing, and 1
    // * 0.5 gives 128.
    image->SetAlpha(0);
    EXPECT_EQ(Draw().At(1, 1).a, 0);
    image->SetAlpha(1);
    image->color.a = 0.5f;
    EXPECT_TRUE(Near(Draw().At(1, 1), {255, 0, 0, 128}));
}

TEST_F(ImageDrawTest, RawImageShowsTheTextureAsItChangesKeepingItsAspect) {
    SetUpCanvas(8, 8);
    auto* raw = Element("video", canvasObject, {0, 0}, {8, 8})->gameObject().AddComponent<RawImage>();
    raw->texture = Texture::Create(4, 2);  // 2:1, fitted into the 8x8 box: rows 2..5
    raw->preserveAspect = true;
    // Point filtering keeps the rows next to the picture's edge free of blended pixels.
    raw->texture->filterMode = FilterMode::Point;
    EXPECT_EQ(Draw().At(4, 4).a, 0);  // transparent until the player writes a frame

    // The pixels change after a first draw has already used the texture, so the second draw also
    // shows that edits are picked up without assigning the texture again.
    Bitmap& pixels = raw->texture->EditPixels();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) pixels.Set(x, y, {0, 255, 0, 255});
    Bitmap frame = Draw();
    EXPECT_EQ(frame.At(4, 1).a, 0);
    EXPECT_TRUE(Near(frame.At(4, 2), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(frame.At(0, 5), {0, 255, 0, 255}));
    EXPECT_EQ(frame.At(4, 6).a, 0);
}

}  // namespace
}  // namespace engine::test
