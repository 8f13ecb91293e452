/*
 * Clicks two buttons on a virtual clock and checks when the scale, the block on input and the
 * action change. A click shrinks the button and brings it back, and the tween's own onClick runs
 * once the duration has passed. Unless blockUI is off, the EventSystem is disabled in between, so
 * other buttons don't react. SetUp runs one frame, so each test starts at 0.125 s.
 */
#include "kit/DoTween Extra/Scripts/ButtonClickTween.h"

#include <gtest/gtest.h>

#include "engine/scene/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

using namespace engine;
using Tessarin::DoTweenExtra::ButtonClickTween;

namespace {

constexpr double Frame = 0.125;

class ButtonClickTweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(200, 100);
        auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
        canvas->referenceResolution = {200, 100};
        input = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        press = MakeButton("Press", -50);
        other = MakeButton("Other", 50)->GetComponent<Button>();
        // This is the Button's own onClick, which fires with the click itself. The listener on
        // press below is on the tween's onClick, which waits for the duration.
        other->onClick.AddListener([this] { ++otherClicks; });
        press->onClick.AddListener([this] { clicks.push_back(Time::time()); });
        runtime.Step(Frame);
    }
    void TearDown() override { Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight); }

    ButtonClickTween* MakeButton(const std::string& name, float x) {
        // The Canvas must exist already, as it is looked up by name to be the parent.
        auto* go = GameObject::Create(name, GameObject::Find("Canvas"));
        auto* rect = go->AddComponent<RectTransform>();
        rect->anchoredPosition = {x, 0};
        // At 60 wide and 100 apart, the two buttons leave a gap of 40 between them.
        rect->sizeDelta = {60, 60};
        go->AddComponent<Image>();
        go->AddComponent<Button>();
        auto* tween = go->AddComponent<ButtonClickTween>();
        tween->target = {0.5f, 0.5f, 1};
        tween->duration = 1;
        return tween;
    }
    Vector3 Scale() const { return press->GetComponent<RectTransform>()->localScale; }
    void Advance(double seconds) { runtime.Run(seconds, Frame); }

    Runtime runtime{Runtime::Options{.virtualClock = true}};
    EventSystem* input = nullptr;
    ButtonClickTween* press = nullptr;
    Button* other = nullptr;
    std::vector<float> clicks;
    int otherClicks = 0;
};

TEST_F(ButtonClickTweenTest, BlocksInputWhileItPressesAndRunsTheActionAfterItsDuration) {
    ASSERT_TRUE(input->Click(press->gameObject()));  // at 0.125 s
    EXPECT_FALSE(input->enabled());
    Advance(0.5);
    EXPECT_LT(Scale().x, 1);
    EXPECT_FALSE(input->Click(other->gameObject()));  // nothing reacts meanwhile
    EXPECT_EQ(otherClicks, 0);
    EXPECT_TRUE(clicks.empty());
    Advance(0.5);
    // The click at 0.125 s plus the duration of 1 s. Input and the full scale are back in this
    // same frame.
    EXPECT_EQ(clicks, (std::vector<float>{1.125f}));
    EXPECT_TRUE(input->enabled());
    EXPECT_EQ(Scale(), (Vector3{1, 1, 1}));
    EXPECT_TRUE(input->Click(other->gameObject()));
    EXPECT_EQ(otherClicks, 1);
}

TEST_F(ButtonClickTweenTest, WithoutBlockingASecondClickReturnsToTheHalfPressedScale) {
    press->blockUI = false;
    press->easing = Ease::Linear;
    input->Click(press->gameObject());
    EXPECT_TRUE(input->enabled());
    Advance(0.5);  // fully down
    input->Click(press->gameObject());
    Advance(2);
    EXPECT_EQ(clicks.size(), 2u);
    // The second press takes the scale it finds, already shrunk, as the one to return to, so the
    // button stays smaller than 1 although both actions have run.
    EXPECT_LT(Scale().x, 1);
}

TEST_F(ButtonClickTweenTest, ZeroDurationRunsTheActionAtTheNextUpdate) {
    press->duration = 0;
    press->Tween();
    // Even with no duration the action doesn't run inside Tween itself, but waits for the next
    // step.
    EXPECT_TRUE(clicks.empty());
    runtime.Step(Frame);
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_TRUE(input->enabled());
}

TEST_F(ButtonClickTweenTest, AButtonDestroyedMidPressGivesInputBack) {
    press->Tween();
    Advance(0.5);
    Destroy(&press->gameObject());
    Advance(1);
    // The action never runs here, so input can't wait for it: it has to come back when the button
    // goes.
    EXPECT_TRUE(input->enabled());
    EXPECT_TRUE(clicks.empty());
}

}  // namespace
