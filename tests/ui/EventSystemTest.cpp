/*
 * Feeds pointer input to an EventSystem on a 100x100 canvas and checks which object takes each tap
 * and how often buttons click. Element positions are offsets from the canvas centre with y up,
 * while taps are screen pixels with y down, so an element at {0, -120} is centred on pixel {50,
 * 170}. Tap returns the object that handled the point, and Click asks for a given object and
 * reports whether the click got through. Listeners count into locals of each test, so a wrong
 * route shows up as a wrong count.
 */
#include "engine/ui/EventSystem.h"

#include <limits>

#include "engine/render/Painter.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyShortcut.h"
#include "engine/ui/Text.h"
#include "tests/ui/UiTestScene.h"

namespace engine::test {
namespace {

class EventSystemTest : public UiTestScene {
protected:
    void SetUp() override {
        SetUpCanvas(100, 100);
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    // A 40x40 button centred at `position` that counts its clicks.
    Button* AddButton(const std::string& name, Vector2 position, int& clicks) {
        auto* object = &Element(name, canvasObject, position, {40, 40})->gameObject();
        object->AddComponent<Image>();
        auto* button = object->AddComponent<Button>();
        // The listener keeps a reference to the caller's counter, so the counter has to live until
        // the last input the test sends.
        button->onClick.AddListener([&clicks] { ++clicks; });
        return button;
    }
    Image* AddImage(const std::string& name, Vector2 position, Vector2 size) {
        return Element(name, canvasObject, position, size)->gameObject().AddComponent<Image>();
    }

    EventSystem* events = nullptr;
};

TEST_F(EventSystemTest, TheTopMostRaycastTargetGetsTheTap) {
    int below = 0, above = 0;
    auto* first = AddButton("first", {0, 0}, below);
    auto* second = AddButton("second", {10, 0}, above);  // drawn later, overlapping on x 50..70
    // The point at x 60 falls inside both buttons, x 35 only inside the first one (x 30..70), and
    // {95, 95} inside neither, which gives a null result.
    EXPECT_EQ(events->Tap({60, 50}), &second->gameObject());
    EXPECT_EQ(events->Tap({35, 50}), &first->gameObject());
    EXPECT_EQ(events->Tap({95, 95}), nullptr);
    EXPECT_EQ(below, 1);
    EXPECT_EQ(above, 1);
}

TEST_F(EventSystemTest, BlockersSwallowTapsUnlessTheirRaycastFlagIsOff) {
    int clicks = 0;
    auto* button = AddButton("button", {0, 0}, clicks);
    auto* blocker = AddImage("blocker", {0, 0}, {100, 100});
    // Being half transparent does not matter for hits: the blocker still takes the tap at its
    // pixel.
    blocker->color = {0, 0, 0, 0.5f};

    EXPECT_EQ(events->Tap({50, 50}), nullptr);
    // Click fails here because the centre of the button is covered, so being an active,
    // interactable button is not enough to be clicked.
    EXPECT_FALSE(events->Click(button->gameObject()));
    EXPECT_EQ(clicks, 0);

    blocker->raycastTarget = false;
    EXPECT_TRUE(events->Click(button->gameObject()));
    EXPECT_EQ(clicks, 1);

    // A canvas group that does not block raycasts lets taps through its whole subtree.
    blocker->raycastTarget = true;
    // The raycast flag is back on at this point, so only the group can be what lets the next click
    // through.
    blocker->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_TRUE(events->Click(button->gameObject()));
    EXPECT_EQ(clicks, 2);
}

// A panel up over the screen takes the taps around it too; its own buttons still work, and
// once it is popped out (scaled to nothing) or hidden, the screen behind works again.
TEST_F(EventSystemTest, AModalPanelThatIsUpBlocksEverythingBehindIt) {
    int behind = 0, onPanel = 0;
    // The button covers x 10..50, y 60..100 in pixels and the panel x 20..80, y 10..50. They do
    // not overlap, so only the modal flag can keep the click from the button.
    auto* verdict = AddButton("verdict", {-20, -30}, behind);  // below the panel, to the left
    auto* panel = AddImage("panel", {0, 20}, {60, 40});
    panel->modal = true;
    auto* retry = Element("retry", &panel->gameObject(), {0, 0}, {20, 20})->gameObject().AddComponent<Image>();
    retry->gameObject().AddComponent<Button>()->onClick.AddListener([&onPanel] { ++onPanel; });

    EXPECT_FALSE(events->Click(verdict->gameObject()));
    // The retry button is a child of the modal panel, which exempts it from the block.
    EXPECT_TRUE(events->Click(retry->gameObject()));
    EXPECT_EQ(behind, 0);
    EXPECT_EQ(onPanel, 1);

    // The panel stays active and modal here; having no area is what ends the block.
    panel->GetComponent<RectTransform>()->localScale = {0, 0, 1};
    EXPECT_TRUE(events->Click(verdict->gameObject()));
    // The scale is restored before hiding, so that the next click depends on the inactive state
    // alone.
    panel->GetComponent<RectTransform>()->localScale = {1, 1, 1};
    panel->gameObject().SetActive(false);
    EXPECT_TRUE(events->Click(verdict->gameObject()));
    EXPECT_EQ(behind, 2);
}

// A panel waiting below the screen (slid out) is out of every tap's and key's reach, even
// while a full-screen overlay covers the screen itself.
TEST_F(EventSystemTest, NothingOffTheScreenTakesATapOrAKey) {
    int clicks = 0;
    // The button spans y 150..190 in pixels, wholly below the 100 pixel high screen. The overlay
    // ends at y 100, so it is not what hides the button.
    auto* waiting = AddButton("waiting", {0, -120}, clicks);
    waiting->gameObject().AddComponent<KeyShortcut>()->key = "Return";
    AddImage("overlay", {0, 0}, {100, 100});
    EXPECT_EQ(events->Tap({50, 170}), nullptr);
    // Reachability, a direct click and the shortcut key have to agree with the tap, because each
    // is a separate way to the same button.
    EXPECT_FALSE(EventSystem::Reachable(waiting->gameObject()));
    EXPECT_FALSE(events->Click(waiting->gameObject()));
    EXPECT_FALSE(KeyShortcut::Press("Return"));
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, ADisabledEventSystemIgnoresAllInput) {
    int clicks = 0;
    auto* button = AddButton("button", {0, 0}, clicks);
    events->SetEnabled(false);
    EXPECT_EQ(events->Tap({50, 50}), nullptr);
    EXPECT_FALSE(events->Click(button->gameObject()));
    // A press begun while enabled does not click once input is blocked.
    events->SetEnabled(true);
    // The release that arrives while disabled is ignored but also ends the press, so the release
    // after re-enabling finds nothing to complete. The closing tap shows that a fresh press and
    // release still click.
    events->PointerDown({50, 50});
    events->SetEnabled(false);
    events->PointerUp({50, 50});
    events->SetEnabled(true);
    events->PointerUp({50, 50});
    EXPECT_EQ(clicks, 0);
    events->Tap({50, 50});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, NonInteractableButtonsTakeTheTapButDoNothing) {
    int clicks = 0;
    auto* button = AddButton("button", {0, 0}, clicks);
    button->interactable = false;
    events->Tap({50, 50});
    button->interactable = true;
    // A group on the canvas object governs the button below it, so the button refuses the tap
    // although its own flag is on again. Both refusals are covered by the single zero check that
    // follows.
    auto* group = canvasObject->AddComponent<CanvasGroup>();
    group->interactable = false;
    events->Tap({50, 50});
    EXPECT_EQ(clicks, 0);
    group->interactable = true;
    events->Tap({50, 50});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, AClickNeedsThePressAndReleaseOnTheSameButton) {
    int left = 0, right = 0;
    AddButton("left", {-25, 0}, left);
    AddButton("right", {25, 0}, right);
    // The left button spans x 5..45 and the right one x 55..95, so the press and the release each
    // hit a button, but not the same one.
    events->PointerDown({25, 50});
    events->PointerMove({75, 50});
    events->PointerUp({75, 50});
    EXPECT_EQ(left + right, 0);
}

TEST_F(EventSystemTest, TapsOnALabelReachTheButtonBehindIt) {
    int clicks = 0;
    auto* button = AddButton("button", {0, 0}, clicks);
    auto* label = Element("label", &button->gameObject(), {0, 0}, {40, 40})->gameObject().AddComponent<Text>();
    label->text = "OK";
    // With its raycast flag at the default, the label is passed over and the button is hit
    // directly.
    EXPECT_EQ(events->Tap({50, 50}), &button->gameObject());
    label->raycastTarget = true;  // now the label is hit; the click bubbles up to the button
    EXPECT_EQ(events->Tap({50, 50}), &button->gameObject());
    // Click accepts the label too, since the click ends at the button above it in the hierarchy.
    // Two taps and this click make the three counted below.
    EXPECT_TRUE(events->Click(label->gameObject()));
    EXPECT_EQ(clicks, 3);
}

TEST_F(EventSystemTest, RotatedAndInactiveElementsAreHitWhereTheyAreDrawn) {
    int clicks = 0;
    auto* button = AddButton("button", {0, 0}, clicks);
    // At 80x10 the button covers y 45..55 and misses y 30. After the quarter turn it covers y
    // 10..90, so the same point hits.
    button->GetComponent<RectTransform>()->sizeDelta = {80, 10};
    EXPECT_EQ(events->Tap({50, 30}), nullptr);
    button->GetComponent<RectTransform>()->localEulerAngles = {0, 0, 90};  // now 10 wide, 80 tall
    EXPECT_EQ(events->Tap({50, 30}), &button->gameObject());
    button->gameObject().SetActive(false);
    EXPECT_EQ(events->Tap({50, 50}), nullptr);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ButtonsTintTheirGraphicByState) {
    int clicks = 0;
    auto* button = AddButton("button", {0, 0}, clicks);
    auto* image = button->GetComponent<Image>();
    // The tint is read after a frame has run, because a state change reaches the renderer colour
    // during the frame and not in the pointer call.
    auto tintAfterFrame = [&] {
        runtime.Step(1.0 / 60);
        return image->rendererColor();
    };
    EXPECT_EQ(tintAfterFrame(), button->colors.normalColor);
    events->PointerHover({50, 50});
    EXPECT_EQ(tintAfterFrame(), button->colors.highlightedColor);
    events->PointerDown({50, 50});
    EXPECT_EQ(tintAfterFrame(), button->colors.pressedColor);
    events->PointerUp({50, 50});
    events->PointerHover({5, 5});  // off the button; it stays selected after the press
    EXPECT_EQ(tintAfterFrame(), button->colors.selectedColor);
    // Disabled outranks selected: the button is still selected from the press, yet shows the
    // disabled colour.
    button->interactable = false;
    EXPECT_EQ(tintAfterFrame(), button->colors.disabledColor);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, CollapsedOrBrokenElementsCatchNoTaps) {
    int clicks = 0;
    auto* button = AddButton("button", {0, 0}, clicks);
    auto* t = button->GetComponent<RectTransform>();
    t->localScale = {0, 0, 1};  // a pop-in tween's start
    // The first tap is at the very point the button collapses to, the second at the screen corner.
    EXPECT_EQ(events->Tap({50, 50}), nullptr);
    EXPECT_EQ(events->Tap({0, 0}), nullptr);
    t->localScale = {1, 1, 1};
    // NaN makes every ordered comparison false, so a hit test that only rejects points outside the
    // edges would let it through.
    t->anchoredPosition = {std::numeric_limits<float>::quiet_NaN(), 0};
    EXPECT_EQ(events->Tap({50, 50}), nullptr);
    Bitmap frame(100, 100);
    Painter painter(frame);
    // No pixel is checked; the drawing only has to get through a NaN layout.
    Canvas::DrawAll(painter);
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, DestroyingTheButtonDuringItsClickIsSafe) {
    int clicks = 0;
    auto* button = AddButton("button", {0, 0}, clicks);
    // This listener is added after the counting one and destroys the object whose click is still
    // being delivered. One frame later the same point must find nothing, and the count must stay
    // at one.
    button->onClick.AddListener([button] { Destroy(&button->gameObject()); });
    events->Tap({50, 50});
    runtime.Step(1.0 / 60);
    EXPECT_EQ(events->Tap({50, 50}), nullptr);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace engine::test
