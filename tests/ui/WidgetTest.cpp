/*
 * Drives sliders, toggles and input fields through the EventSystem, as pointer and key input
 * would, and checks their values, visuals and events. The fixtures build on each other: WidgetTest
 * gives a 200x100 canvas with one unit per pixel and an event system, and the derived ones add a
 * widget whose listeners record what it reports. Comparing those records with the full expected
 * list also catches events that fire too often.
 */
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/ui/UiTestScene.h"

namespace engine::test {
namespace {

class WidgetTest : public UiTestScene {
protected:
    void SetUp() override {
        SetUpCanvas(200, 100);
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    EventSystem* events = nullptr;
};

class SliderTest : public WidgetTest {
protected:
    void SetUp() override {
        // Comes first, since Element needs the canvas object that it creates.
        WidgetTest::SetUp();
        // A 100x20 track centred on the screen: x 50..150.
        auto* track = Element("slider", canvasObject, {0, 0}, {100, 20});
        // Gives the track a graphic for the pointer to hit. The fill's image is kept out of
        // raycasts below, so a press on the filled part still lands on the track.
        track->gameObject().AddComponent<Image>();
        slider = track->gameObject().AddComponent<Slider>();
        auto* fillArea = Element("fillArea", &track->gameObject(), {0, 0}, {0, 0});
        // Stretched over the track, so the anchors of the fill are fractions of the track's
        // length.
        fillArea->Stretch();
        fill = Element("fill", &fillArea->gameObject(), {0, 0}, {0, 0});
        fill->gameObject().AddComponent<Image>()->raycastTarget = false;
        slider->fillRect = fill;
        slider->onValueChanged.AddListener([this](float v) { values.push_back(v); });
    }
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    std::vector<float> values;
};

TEST_F(SliderTest, PressingAndDraggingSetTheValueAndFireTheEvent) {
    // The track begins at x 50 and is 100 wide: (75 - 50) / 100 = 0.25.
    events->PointerDown({75, 50});
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    // (130 - 50) / 100 = 0.8. The small vertical movement does not affect a horizontal slider.
    events->PointerMove({130, 52});  // follows at once, no drag threshold
    EXPECT_FLOAT_EQ(slider->value(), 0.8f);
    events->PointerMove({400, 52});  // past the end: clamped
    events->PointerUp({400, 52});
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    // Three entries for four pointer calls: the release at the place of the last move changes
    // nothing and fires nothing.
    EXPECT_EQ(values, (std::vector<float>{0.25f, 0.8f, 1.0f}));
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 1.0f);
}

TEST_F(SliderTest, RangeWholeNumbersAndDirection) {
    slider->minValue = 0, slider->maxValue = 10, slider->wholeNumbers = true;
    events->Tap({82, 50});  // 32% of the way
    // 0.32 of the range 0..10 is 3.2, which rounds to 3.
    EXPECT_FLOAT_EQ(slider->value(), 3);
    slider->direction = Slider::Direction::RightToLeft;
    events->Tap({82, 50});
    // Counted from the right, the same point is 1 - 0.32 = 0.68 of the way: 6.8 rounds to 7.
    EXPECT_FLOAT_EQ(slider->value(), 7);
    // The fill now hangs on the right edge and covers 0.7 of the track, from 0.3 to 1.
    EXPECT_FLOAT_EQ(fill->anchorMin.x, 0.3f);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 1.0f);
}

TEST_F(SliderTest, SettingInCodeNotifiesOnlyOnChange) {
    slider->SetValueWithoutNotify(0.5f);
    slider->SetValue(0.5f);
    slider->SetValue(2.0f);
    slider->SetValue(std::numeric_limits<float>::quiet_NaN());
    // The first two calls leave no entry: one is silent and the other sets the value already held.
    // Then 2 is clamped to 1, and NaN ends as 0 instead of being stored.
    EXPECT_EQ(values, (std::vector<float>{1.0f, 0.0f}));
    slider->interactable = false;
    // An enabled slider would go to 0.9 here.
    events->Tap({140, 50});
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
}

TEST_F(WidgetTest, ToggleFlipsOnClickAndShowsItsCheckMark) {
    auto* box = Element("toggle", canvasObject, {0, 0}, {40, 40});
    box->gameObject().AddComponent<Image>();
    auto* check = Element("check", &box->gameObject(), {0, 0}, {20, 20})->gameObject().AddComponent<Image>();
    auto* toggle = box->gameObject().AddComponent<Toggle>();
    toggle->graphic = check;
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });

    ASSERT_TRUE(events->Click(box->gameObject()));
    // A new toggle is on, so the first click switches it off.
    EXPECT_FALSE(toggle->isOn());
    // Checked without running a frame, so the check mark has to follow the click at once.
    EXPECT_FLOAT_EQ(check->GetAlpha(), 0);
    events->Click(box->gameObject());
    EXPECT_TRUE(toggle->isOn());
    EXPECT_FLOAT_EQ(check->GetAlpha(), 1);
    toggle->SetIsOn(true);  // no change, no event
    toggle->SetIsOnWithoutNotify(false);
    // Only the two clicks are recorded. The silent setter did change the state, but told no
    // listener.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

class InputFieldTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        auto* box = Element("input", canvasObject, {0, 0}, {120, 30});
        box->gameObject().AddComponent<Image>();
        field = box->gameObject().AddComponent<InputField>();
        // The label and the hint cover the same area; the field shows the hint while it is empty
        // and not being edited.
        label = Element("text", &box->gameObject(), {0, 0}, {120, 30})->gameObject().AddComponent<Text>();
        hint = Element("hint", &box->gameObject(), {0, 0}, {120, 30})->gameObject().AddComponent<Text>();
        field->textComponent = label;
        field->placeholder = hint;
        field->onValueChanged.AddListener([this](std::string v) { changes.push_back(v); });
        field->onEndEdit.AddListener([this](std::string v) { ended.push_back(v); });
        runtime.Step(1.0 / 60);
    }
    // The field ends its edit when the scene goes, after this fixture's vectors are gone.
    void TearDown() override {
        // The runtime belongs to the base class and is destroyed after the members declared here,
        // so a listener left in place would write through this into vectors that no longer exist.
        field->onValueChanged.RemoveAllListeners();
        field->onEndEdit.RemoveAllListeners();
        WidgetTest::TearDown();
    }
    InputField* field = nullptr;
    Text* label = nullptr;
    Text* hint = nullptr;
    std::vector<std::string> changes, ended;
};

TEST_F(InputFieldTest, TypingNeedsFocusAndAppendsTheText) {
    // Nothing has focus yet, so the text reaches no field and leaves no entry in changes.
    events->TextInput("ignored");
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(hint->enabled());

    ASSERT_TRUE(events->Click(field->gameObject()));
    EXPECT_TRUE(field->isFocused());
    EXPECT_FALSE(hint->enabled());
    events->TextInput("Sal");
    events->TextInput("\xC3\xA9");  // é, two bytes
    EXPECT_EQ(field->text(), "Sal\xC3\xA9");
    events->KeyDown(KeyCode::Backspace);  // removes the whole é
    EXPECT_EQ(field->text(), "Sal");
    // Return ends the edit and reports the final text once through onEndEdit. The "x" typed
    // afterwards is dropped like the first input.
    events->KeyDown(KeyCode::Return);
    EXPECT_FALSE(field->isFocused());
    events->TextInput("x");
    EXPECT_EQ(changes, (std::vector<std::string>{"Sal", "Sal\xC3\xA9", "Sal"}));
    EXPECT_EQ(ended, (std::vector<std::string>{"Sal"}));
    // text() is checked straight after the input, but the visible label only after another frame.
    runtime.Step(1.0 / 60);
    EXPECT_EQ(label->text, "Sal");
}

TEST_F(InputFieldTest, TappingElsewhereEndsEditing) {
    events->Click(field->gameObject());
    events->TextInput("abc");
    // The box covers x 40..160 and y 35..65, so this point lies outside it.
    events->Tap({5, 5});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"abc"}));
}

TEST_F(InputFieldTest, TextIsCleanedAndLimited) {
    field->characterLimit = 4;
    field->SetText("ab\xFF\ncdef");  // invalid byte replaced, line break dropped, cut to four chars
    // The literal is split because c is a hex digit and would otherwise be read as part of the
    // escape \xBD.
    EXPECT_EQ(field->text(), "ab\xEF\xBF\xBD" "c");
    events->Click(field->gameObject());
    events->TextInput("z");
    EXPECT_EQ(field->text(), "ab\xEF\xBF\xBD" "c");
    // Only SetText changed the text. The field already holds four characters, so the typed "z" is
    // refused and fires no event.
    EXPECT_EQ(changes.size(), 1u);
}

}  // namespace
}  // namespace engine::test
