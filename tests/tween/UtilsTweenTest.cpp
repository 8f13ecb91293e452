/*
 * Checks the timed helpers in Utils: a delayed call, a sprite swap hidden behind a fade, a
 * repeated flash, and text typed out one character at a time. The fixture puts an image and a
 * button on one object, and each test moves a virtual clock in small frames while it watches the
 * colour, sprite or text change. Times are measured from a start read in the test, since the setup
 * has already run a frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Assets/_Content/__Scripts/Utils.h"
#include "engine/scene/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace engine;
using com::Brackenlow::Snortlock::Utils;

namespace {

// A power of two, so sums of frames are exact and 0.125 s is four whole frames.
constexpr double Frame = 1.0 / 32;

// Adds nothing to Component; it is there to start coroutines on.
class Host : public Component {};

class UtilsTween : public ::testing::Test {
protected:
    void SetUp() override {
        auto* go = GameObject::Create("Button");
        image = go->AddComponent<Image>();
        image->sprite = normal;
        button = go->AddComponent<Button>();
        runtime.Step(Frame);
    }
    // Each call makes a separate sprite, so comparing pointers tells normal from highlight.
    static SpritePtr MakeSprite() { return std::make_shared<Sprite>(Sprite::FromTexture(Texture::Create(2, 2))); }
    void Advance(double seconds) { runtime.Run(seconds, Frame); }

    Runtime runtime{Runtime::Options{.virtualClock = true}};
    SpritePtr normal = MakeSprite(), highlight = MakeSprite();
    Image* image = nullptr;
    Button* button = nullptr;
};

TEST_F(UtilsTween, DelayedCallRunsOnceAfterItsDelayOfGameTime) {
    std::vector<float> calls;
    const float start = Time::time();
    Utils::DelayedCall(0.5f, [&] { calls.push_back(Time::time() - start); });
    // Stops one frame before the call is due.
    Advance(0.5 - Frame);
    EXPECT_TRUE(calls.empty());
    // Runs well past the due time, so a second call would show up in the list.
    Advance(1);
    EXPECT_EQ(calls, (std::vector<float>{0.5f}));

    Time::SetTimeScale(0.5f);
    calls.clear();
    Utils::DelayedCall(0.25f, [&] { calls.push_back(0); });
    Advance(0.25);
    EXPECT_TRUE(calls.empty());
    // At half speed the 0.25 s delay takes 0.5 s of stepping.
    Advance(0.25);
    EXPECT_EQ(calls.size(), 1u);
    Time::SetTimeScale(1);
}

TEST_F(UtilsTween, HighlightFadesOutSwapsTheSpriteAndFadesBackIn) {
    EXPECT_FLOAT_EQ(Utils::Highlight(button, highlight), 0.45f);
    Advance(0.125);
    EXPECT_LT(image->color.a, 1);
    EXPECT_EQ(image->sprite, normal);
    Advance(0.125);  // 0.25 s: swapped at 0.2 and fading in
    EXPECT_EQ(image->sprite, highlight);
    Advance(0.25);
    EXPECT_EQ(image->color.a, 1);
}

TEST_F(UtilsTween, FlashHighlightScheduleAndResult) {
    const float start = Time::time();
    EXPECT_FLOAT_EQ(Utils::FlashHighlight(button, normal, highlight, 2, 0.5f), 1.5f);
    // Each highlight begins with a fade out: they begin at 0, 0.5 (normal, then highlight)
    // and 1.0 (normal, then the last highlight).
    std::vector<float> fadeOutsBegin;
    std::vector<SpritePtr> sprites;
    float previous = image->color.a;
    bool falling = false;
    // 64 frames are 2 s, which leaves time after the returned 1.5 s for any extra fade to show.
    for (int frame = 0; frame < 64; ++frame) {
        runtime.Step(Frame);
        float alpha = image->color.a;
        // Only the first falling frame of a fade counts, so each fade out is recorded once.
        if (alpha < previous && !falling) fadeOutsBegin.push_back(Time::time() - start);
        falling = alpha < previous;
        previous = alpha;
        // Records changes only, so setting the same sprite again adds no entry.
        if (sprites.empty() || sprites.back() != image->sprite) sprites.push_back(image->sprite);
    }
    ASSERT_EQ(fadeOutsBegin.size(), 3u);
    const float expected[] = {0, 0.5f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        // A fade starts moving one frame after its call, which runs one frame after it is due.
        EXPECT_GE(fadeOutsBegin[i], expected[i]) << i;
        EXPECT_LE(fadeOutsBegin[i], expected[i] + 2 * Frame + 1e-6) << i;
    }
    // Normal and highlight land in the same update at 0.7 and 1.2, the highlight last.
    EXPECT_EQ(sprites, (std::vector<SpritePtr>{normal, highlight}));
    EXPECT_EQ(image->color.a, 1);
}

TEST_F(UtilsTween, WriteTextCharByCharShowsOneMoreCodePointPerWait) {
    auto* label = GameObject::Create("Label")->AddComponent<Text>();
    auto* host = GameObject::Create("Host")->AddComponent<Host>();

    RoutineHandle single = host->StartCoroutine(Utils::WriteTextCharByChar(label, "x", 10));
    EXPECT_EQ(label->text, "x");
    EXPECT_FALSE(single.Running());  // ended without waiting

    RoutineHandle typing = host->StartCoroutine(Utils::WriteTextCharByChar(label, "añb", 0.25f));
    // The first character is already there when StartCoroutine returns, so the list starts with
    // it.
    std::vector<std::string> shown{label->text};
    while (typing.Running()) {
        runtime.Step(Frame);
        if (label->text != shown.back()) shown.push_back(label->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "añ", "añb"}));  // never half of "ñ"

    label->text = "old";
    host->StartCoroutine(Utils::WriteTextCharByChar(label, "", 1));
    EXPECT_EQ(label->text, "");
}

}  // namespace
