/*
 * Checks text layout by its numbers (line starts, line count, preferred size) and by the ink it
 * leaves in a drawn frame. Labels get black text on a white frame, so ink can be found by darkness
 * alone. After a change to text, font size or box, a test forces the layout or draws before
 * reading results, because the numbers describe the last layout made. Most sizes are in canvas
 * units, which equal pixels except where a scale is passed to SetUpCanvas.
 */
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Painter.h"
#include "engine/core/Utf8.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/RtlTextLabel.h"
#include "engine/ui/Text.h"
#include "tests/render/PixelTestUtil.h"
#include "tests/ui/UiTestScene.h"

namespace engine::test {
namespace {

class TextLabelTest : public UiTestScene {
protected:
    template <class T>
    T* AddLabel(Vector2 size, std::string text) {
        // Labels are all centred on the canvas, so a second label lies over the first and both are
        // drawn unless one is deactivated.
        auto* label = Element("label", canvasObject, {0, 0}, size)->gameObject().AddComponent<T>();
        label->text = std::move(text);
        label->fontSize = 20;
        label->color = Color::Black();
        return label;
    }
    Bitmap Draw() {
        Bitmap frame(Screen::width(), Screen::height());
        Painter painter(frame);
        painter.Clear({255, 255, 255, 255});
        Canvas::DrawAll(painter);
        return frame;
    }
    // Columns [first, last] holding ink (non-white pixels); {-1, -1} when blank.
    static std::pair<int, int> InkColumns(const Bitmap& b) {
        int first = -1, last = -1;
        // Only the red channel is read, so black text counts as ink while pure red text would not.
        // The inner loop stops at the first dark pixel, as one is enough to count the column.
        for (int x = 0; x < b.width; ++x)
            for (int y = 0; y < b.height; ++y)
                if (b.At(x, y).r < 128) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
};

TEST_F(TextLabelTest, LineStartsAreKnownAfterForcedLayout) {
    SetUpCanvas(400, 200);
    auto* label = AddLabel<Text>({120, 200}, "alpha beta gamma delta epsilon");
    Canvas::ForceUpdateCanvases();
    ASSERT_GT(label->lineCount(), 1);
    // Every line after the first starts at a word.
    const std::string& s = label->text;
    for (int i = 1; i < label->lineCount(); ++i) {
        std::uint32_t start = label->lines()[i].startByte;
        // The bound is asserted first because the next checks index the string with this value.
        // The space at a break belongs to the line before it, so the byte ahead of each start is a
        // space.
        ASSERT_LT(start, s.size());
        EXPECT_NE(s[start], ' ');
        EXPECT_EQ(s[start - 1], ' ');
        EXPECT_EQ(label->lines()[i].startChar, start);  // ASCII: chars are bytes
    }
    // Wider box, fewer lines, as soon as the layout is forced.
    label->GetComponent<RectTransform>()->sizeDelta = {400, 200};
    label->ForceMeshUpdate();
    EXPECT_EQ(label->lineCount(), 1);
}

// A label too long for its box shrinks until it fits, on one line when it does not wrap, and
// grows back when the text gets short again; never below its smallest size.
TEST_F(TextLabelTest, BestFitShrinksALabelIntoItsBoxAndNoFurther) {
    SetUpCanvas(400, 200);
    for (auto wrap : {HorizontalWrapMode::Overflow, HorizontalWrapMode::Wrap}) {
        auto* label = AddLabel<Text>({120, 30}, "METTRE À JOUR");
        label->fontSize = 28;
        label->horizontalOverflow = wrap;
        label->ForceMeshUpdate();
        // This guards the case itself: if the text fitted at size 28, the shrinking checks below
        // would pass without any shrinking.
        EXPECT_TRUE(label->preferredSize().x > 120 || label->preferredSize().y > 30) << "the case needs a long text";
        label->resizeTextForBestFit = true;
        label->ForceMeshUpdate();
        // Half a unit of slack allows for rounding in the measured size, and the lower bound on
        // the width rejects a label that shrank further than it had to.
        EXPECT_LE(label->preferredSize().x, 120.5f);
        EXPECT_LE(label->preferredSize().y, 30.5f);
        EXPECT_GT(label->preferredSize().x, 100.0f) << "as large as fits, not smaller";
        EXPECT_EQ(label->lineCount(), 1);
        label->text = "OK";
        label->ForceMeshUpdate();
        EXPECT_GT(label->preferredSize().y, 25.0f) << "a short text keeps the full size";
        label->text = "A TEXT FAR TOO LONG FOR ANY BUTTON OF THIS SIZE AT ALL";
        // With the floor at 14 the text cannot fit 120x30, so it has to overflow instead of
        // shrinking on.
        label->resizeTextMinSize = 14;
        label->ForceMeshUpdate();
        EXPECT_TRUE(label->preferredSize().x > 120.5f || label->preferredSize().y > 30.5f)
            << "the smallest size is kept even when it does not fit";
        // The label is hidden before the next pass adds another one at the same place.
        label->gameObject().SetActive(false);
    }
}

TEST_F(TextLabelTest, LayoutIsTheSameAtAnyCanvasScale) {
    SetUpCanvas(540, 960, 2);  // the game's 1080x1920 reference at half size
    auto* label = AddLabel<Text>({300, 400}, "The quick brown fox jumps over the lazy dog");
    label->fontSize = 40;
    label->ForceMeshUpdate();
    int lines = label->lineCount();
    std::vector<std::uint32_t> starts;
    // The starts are copied because the forced layout below replaces the label's lines.
    for (const auto& line : label->lines()) starts.push_back(line.startChar);

    // The scale factor goes from 0.5 to 1, so glyphs are twice as large in pixels while the box in
    // canvas units stays the same. The breaks must not move.
    Screen::SetSize(1080, 1920);
    label->ForceMeshUpdate();
    ASSERT_EQ(label->lineCount(), lines);
    for (int i = 0; i < lines; ++i) EXPECT_EQ(label->lines()[i].startChar, starts[i]);
    EXPECT_NEAR(label->preferredSize().y, 0, 400);
}

TEST_F(TextLabelTest, AlignmentPlacesTheInk) {
    SetUpCanvas(200, 40);
    auto* label = AddLabel<Text>({200, 40}, "Hi");
    label->alignment = TextAnchor::MiddleLeft;
    auto [l0, l1] = InkColumns(Draw());
    EXPECT_LT(l0, 5);
    label->alignment = TextAnchor::MiddleRight;
    auto [r0, r1] = InkColumns(Draw());
    EXPECT_GT(r1, 194);
    label->alignment = TextAnchor::MiddleCenter;
    auto [c0, c1] = InkColumns(Draw());
    // The middle of the ink is compared with the middle of the 200 pixel frame; 3 pixels allow for
    // uneven space beside the letters.
    EXPECT_NEAR((c0 + c1) / 2.0, 100, 3);
}

TEST_F(TextLabelTest, RichTextColoursItsRunsAndPlainTextShowsTheTags) {
    SetUpCanvas(200, 40);
    auto* rich = AddLabel<RichTextLabel>({200, 40}, "<color=#FF0000>WWW</color>");
    rich->fontSize = 30;
    rich->alignment = TextAnchor::MiddleLeft;
    Bitmap frame = Draw();
    bool red = false;
    // The exact colour appears only where a glyph covers a pixel fully, hence the wide letters at
    // size 30. Left alignment puts them in the first 60 columns.
    for (int x = 0; x < 60 && !red; ++x)
        for (int y = 0; y < 40 && !red; ++y) red = frame.At(x, y) == Color32{255, 0, 0, 255};
    EXPECT_TRUE(red);
    // The same markup on a plain label is shown as it is written.
    auto* plain = AddLabel<Text>({200, 40}, "<b>x</b>");
    rich->text = plain->text;
    plain->fontSize = rich->fontSize;
    plain->ForceMeshUpdate();
    rich->ForceMeshUpdate();
    // The plain label lays out all eight characters and the rich one only the x, so a factor of 4
    // leaves ample room for differing letter widths.
    EXPECT_GT(plain->preferredSize().x, rich->preferredSize().x * 4);
}

TEST_F(TextLabelTest, RightToLeftLabelShapesArabicAndAlignsRight) {
    SetUpCanvas(300, 60);
    auto* label = AddLabel<RtlTextLabel>({300, 60}, "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85");  // سلام
    label->fontSize = 40;
    auto [first, last] = InkColumns(Draw());
    ASSERT_GE(first, 0);
    EXPECT_GT(last, 290);   // right aligned by default
    EXPECT_GT(first, 150);  // one short word
    // Joined letters make one connected word, narrower than the four isolated forms side by side.
    auto* isolated = AddLabel<Text>({300, 60}, "\xEF\xBA\xB1 \xEF\xBB\x9D \xEF\xBA\x8D \xEF\xBB\xA1");
    isolated->fontSize = 40;
    // The plain label is given the Arabic font explicitly, so that its isolated letters are
    // measured with real glyphs.
    isolated->font = UiAssets::ArabicFont();
    isolated->ForceMeshUpdate();
    label->ForceMeshUpdate();
    EXPECT_LT(label->preferredSize().x, isolated->preferredSize().x);
}

TEST_F(TextLabelTest, BadTextNeverCrashesAndAMissingFontFallsBackToTheDefault) {
    SetUpCanvas(100, 100);
    // The explicit length of 12 ends the string right after \xE2, a lead byte without its
    // continuation. The first three bytes are not valid UTF-8 either.
    auto* label = AddLabel<Text>({100, 100}, std::string("\xFF\xFE\xC0 broken \xE2\x82", 12));
    Draw();
    EXPECT_GE(label->lineCount(), 1);
    // One word of 20000 letters offers no space to break at.
    label->text = std::string(20000, 'x');
    Draw();
    LogCapture log;
    label->font = UiAssets::LoadFont("/nonexistent/font.ttf");
    EXPECT_TRUE(log.Contains("/nonexistent/font.ttf"));
    // A failed load gives a null font, and the ink found below shows that a label with a null font
    // still draws.
    EXPECT_EQ(label->font, nullptr);
    label->text = "shown";
    EXPECT_GE(InkColumns(Draw()).first, 0);
}

}  // namespace
}  // namespace engine::test
