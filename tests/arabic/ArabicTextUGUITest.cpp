/*
 * Tests the ArabicTextUGUI component, which trims and shapes a logical text and writes the result
 * to the Text on the same object. Make() builds such a pair inside a canvas, and the width it is
 * given decides whether the text wraps. Expected strings mostly come from ArabicFixer::Fix, so
 * these tests are about what the component adds: line order, trimming, skipping of repeated text,
 * change events and its switches.
 */
#include "kit/Arabic Support/Scripts/ArabicTextUGUI.h"

#include <gtest/gtest.h>

#include "engine/core/Utf8.h"
#include "kit/Arabic Support/Scripts/ArabicFixer.h"
#include "tests/ui/UiTestScene.h"

using namespace engine;
using Tessarin::ArabicSupport::ArabicFixer;
using Tessarin::ArabicSupport::ArabicTextUGUI;

namespace {

// A break at the very end adds no empty line, while one in the middle does: "a\nb\n" gives two
// lines and "a\n\nb" three. The wrapping test relies on this when it counts lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1) lines.push_back(text.substr(start, at - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

class ArabicTextUGUITest : public test::UiTestScene {
protected:
    ArabicTextUGUITest() { SetUpCanvas(400, 400); }
    // The event is static, and handlers capture locals of the test that subscribed, so none may
    // stay behind for the next one.
    ~ArabicTextUGUITest() override { ArabicTextUGUI::OnTextChanaged.Clear(); }

    ArabicTextUGUI* Make(float width, const std::string& text, bool fix = true) {
        GameObject* object = &Element("label", canvasObject, {0, 0}, {width, 400})->gameObject();
        // Kept inactive while the parts are added, so the component first comes alive with its
        // text and fix already set. Activating the object is what shows the authored text.
        object->SetActive(false);
        label = object->AddComponent<Text>();
        label->fontSize = 20;
        auto* arabic = object->AddComponent<ArabicTextUGUI>();
        arabic->text = text;
        arabic->fix = fix;
        object->SetActive(true);
        return arabic;
    }

    // Belongs to the latest Make() call, which replaces the pointer.
    Text* label = nullptr;
};

// Nine words, each only once, so every shaped word can be found again in the display.
const char* const Words[] = {"\u0627\u0644\u0633\u0644\u0627\u0645", "\u0639\u0644\u064A\u0643\u0645", "\u064A\u0627",
                             "\u0623\u0635\u062F\u0642\u0627\u0626\u064A", "\u0647\u0630\u0627", "\u0627\u0644\u0645\u0642\u0637\u0639",
                             "\u0645\u0636\u062D\u0643", "\u062C\u062F\u0627", "\u0627\u0644\u064A\u0648\u0645"};

TEST_F(ArabicTextUGUITest, WrappedLinesAreShownBottomUpWithTheStartOfTheTextOnTop) {
    std::string logical;
    for (const char* word : Words) logical += std::string(logical.empty() ? "" : " ") + word;
    // 150 units is narrow enough for nine words at size 20 to wrap; the check for three lines
    // below makes sure of it.
    auto* arabic = Make(150, logical);
    std::vector<std::string> shown = Lines(label->text);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(label->text.back(), '\n');
    EXPECT_NE(shown.front().find(ArabicFixer::Fix(Words[0], false, false)), std::string::npos);
    EXPECT_NE(shown.back().find(ArabicFixer::Fix(Words[8], false, false)), std::string::npos);
    // Read top to bottom, each line right to left, the words come in logical order.
    std::size_t word = 0;
    for (const std::string& line : shown) {
        std::size_t end = line.size();
        // Carries word over from line to line: when the next word is not found in this line, the
        // search goes on in the one below. Reaching all nine proves both the line order and the
        // order inside each line.
        while (word < std::size(Words)) {
            std::string form = ArabicFixer::Fix(Words[word], false, false);
            // Searches backwards from end, as the line is read right to left. After a match at
            // position 10 the next word must start at 9 or before, which is to its left.
            std::size_t at = line.rfind(form, end);
            if (at == std::string::npos) break;
            end = at == 0 ? 0 : at - 1;
            ++word;
        }
    }
    EXPECT_EQ(word, std::size(Words));
    EXPECT_EQ(arabic->lastText, logical);
    // Lays the label out again so that lineCount() reflects the text it now holds.
    label->ForceMeshUpdate();
    // The extra line is the empty one after the final break.
    EXPECT_EQ(std::size_t(label->lineCount()), shown.size() + 1) << "the re-ordered text keeps its line breaks";
}

TEST_F(ArabicTextUGUITest, TheAuthoredTextShowsAtCreationAndASetTextIsTrimmed) {
    auto* arabic = Make(400, "\u0628\u0628");
    EXPECT_EQ(label->text, ArabicFixer::Fix("\u0628\u0628", false, false));
    // Trimming takes the no-break space and the line break as well as plain spaces.
    arabic->SetText(" \u00A0\u0645\u0631\u062D\u0628\u0627\n ");
    EXPECT_EQ(arabic->text, "\u0645\u0631\u062D\u0628\u0627");
    EXPECT_EQ(label->text, ArabicFixer::Fix("\u0645\u0631\u062D\u0628\u0627", false, false)) << "one line: no break added";
}

TEST_F(ArabicTextUGUITest, TheSameTextTwiceRendersAndAnnouncesOnce) {
    auto* arabic = Make(400, "");
    int announced = 0;
    // Subscribed after Make(), so nothing raised during creation is counted.
    ArabicTextUGUI::OnTextChanaged.Subscribe([&](ArabicTextUGUI* changed) {
        EXPECT_EQ(changed, arabic);
        ++announced;
    });
    arabic->SetText("\u0628\u0628");
    // Written past the component as a probe: rendering the same text again would overwrite it.
    label->text = "touched";
    arabic->SetText("\u0628\u0628 ");  // trimmed: the same text
    EXPECT_EQ(label->text, "touched");
    EXPECT_EQ(announced, 1);

    // Clearing empties the label without an announcement, but it also ends the repetition: the
    // same word set afterwards is rendered and announced again.
    arabic->SetText("");
    EXPECT_EQ(label->text, "");
    EXPECT_EQ(announced, 1);
    arabic->SetText("\u0628\u0628");
    EXPECT_EQ(label->text, ArabicFixer::Fix("\u0628\u0628", false, false));
    EXPECT_EQ(announced, 2);
}

TEST_F(ArabicTextUGUITest, WithoutFixTheTextIsShownAsItIsEvenWhenItWraps) {
    std::string logical;
    for (const char* word : Words) logical += std::string(logical.empty() ? "" : " ") + word;
    Make(150, logical, false);
    // The same words and width wrap in the first test, yet no break is written into the label
    // here.
    EXPECT_EQ(label->text, logical);
}

TEST_F(ArabicTextUGUITest, MarksAndDigitsFollowTheirSwitchesOnTheNextNewText) {
    auto* arabic = Make(400, "");
    arabic->SetTashkeel(true);
    arabic->SetArabicNumbers(true);
    // The switches are set before the text, since they apply when a new text is rendered.
    arabic->SetText("\u0628\u064E 12");
    EXPECT_EQ(label->text, ArabicFixer::Fix("\u0628\u064E 12", true, true));
    EXPECT_NE(label->text.find("\u0661\u0662"), std::string::npos);
}

// Shown or replaced, never a crash or a hang: invalid bytes, a lone surrogate, only marks, only
// digits, mixed scripts, and a long wrapped text.
TEST_F(ArabicTextUGUITest, AnyTextIsShown) {
    // Each repeat is 16 bytes, so the loop stops after 12500 repeats at exactly 200000 bytes.
    std::string longText;
    while (longText.size() < 200000) longText += "\u0645\u0631\u062D\u0628\u0627 \u0628\u0643 ";
    const std::string inputs[] = {"\xFF\xFE\u0628", "\xED\xA0\x80\u0644\u0627", std::string(300, '5'),
                                  "\u064E\u064E\u064E", "\u0628 abc \u05D0 \u4E2D \U0001F600", longText};
    auto* arabic = Make(300, "");
    // Needed for the input made only of marks, which would otherwise leave the label empty and
    // fail the check in the loop.
    arabic->SetTashkeel(true);
    for (const std::string& input : inputs) {
        arabic->SetText(input);
        EXPECT_FALSE(label->text.empty());
        EXPECT_EQ(Utf8::Encode(Utf8::Decode(label->text).chars), label->text) << "valid UTF-8";
    }
    // Counts the lines of the last input, so longText has to stay at the end of the list.
    EXPECT_GT(label->lineCount(), 100);
    arabic->SetTashkeel(false);
    arabic->SetText("\u064E\u064E");
    EXPECT_EQ(label->text, "") << "only marks, and marks are not shown";
}

}  // namespace
