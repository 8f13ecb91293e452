/*
 * Runs the ready-made tween components, and a few UiTweens calls, against one UI element and
 * checks the property values at chosen times. Add creates each component on an object of its own
 * with linear easing, so values partway through can be worked out by hand. Calling Tween first
 * snaps the property to its from value and then animates it to its to value, while Loop repeats
 * until it is stopped. TweenManager's active count shows whether tweens were left running. The
 * last test loads the same fields from a scene file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/UiTweens.h"
#include "kit/DoTween Extra/Scripts/ImageColorTween.h"
#include "kit/DoTween Extra/Scripts/ImageFadeTweenFromTo.h"
#include "kit/DoTween Extra/Scripts/RectTransformRotationTween.h"
#include "kit/DoTween Extra/Scripts/RectTransformScaleTween.h"
#include "kit/DoTween Extra/Scripts/RectTransformSizeDeltaTween.h"
#include "kit/DoTween Extra/Scripts/RectTransformSlideTween.h"
#include "kit/DoTween Extra/Scripts/TextFadeTween.h"
#include "kit/DoTween Extra/Scripts/TransformSlideTween.h"

using namespace engine;
using namespace Tessarin::DoTweenExtra;

namespace {

// A power of two, so the frame times add up without rounding and halfway points fall exactly on a
// frame.
constexpr double Frame = 0.125;

class TweenComponents : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared. The runtime has to come first
    // because the objects below are created as part of the fixture, and the element must precede
    // its components.
    Runtime runtime{Runtime::Options{.virtualClock = true}};
    GameObject* element = GameObject::Create("element");
    RectTransform* rect = element->AddComponent<RectTransform>();
    Image* image = element->AddComponent<Image>();

    template <class T>
    T* Add(float duration, float delay = 0) {
        // The component lives on a separate object, so a test can destroy the animated element and
        // still use the component.
        auto* c = GameObject::Create("tween")->AddComponent<T>();
        c->duration = duration;
        c->delay = delay;
        c->easing = Ease::Linear;
        return c;
    }
    void Advance(double seconds) { runtime.Run(seconds, Frame); }
};

TEST_F(TweenComponents, FadeSnapsToFromThenWaitsItsDelayAndReachesTo) {
    auto* fade = Add<ImageFadeTweenFromTo>(1, 0.5f);
    fade->target = image;
    fade->from = 0;
    fade->to = 1;
    // The snap to from ignores the delay, so alpha is 0 after the first frame. The fade itself
    // runs from 0.5 s to 1.5 s and is halfway at 1.0 s.
    fade->Tween();
    runtime.Step(Frame);
    EXPECT_EQ(image->color.a, 0);
    Advance(0.375);
    EXPECT_EQ(image->color.a, 0);  // 0.5 s: the delay is just over
    Advance(0.5);
    EXPECT_FLOAT_EQ(image->color.a, 0.5f);
    Advance(0.5);
    EXPECT_FLOAT_EQ(image->color.a, 1);
    EXPECT_EQ(image->color.r, 1);  // a fade leaves the colour alone
}

TEST_F(TweenComponents, ScaleEndsWithTheThirdAxisAtZero) {
    auto* scale = Add<RectTransformScaleTween>(0.5f);
    scale->target = rect;
    scale->from = {0.5f, 0.5f};
    scale->to = {2, 3};
    scale->Tween();
    Advance(1);
    // from and to hold only x and y, so z goes from its usual 1 to 0.
    EXPECT_EQ(rect->localScale, (Vector3{2, 3, 0}));
}

TEST_F(TweenComponents, EachPropertyReachesItsEndValue) {
    auto* size = Add<RectTransformSizeDeltaTween>(0.5f);
    size->target = rect;
    size->to = {300.5f, 40.25f};
    auto* slide = Add<RectTransformSlideTween>(0.5f);
    slide->target = rect;
    slide->to = {-12.5f, 7.75f};  // no snapping to whole numbers
    auto* color = Add<ImageColorTween>(0.5f);
    color->target = image;
    color->from = Color::White();
    color->to = {0.25f, 0.5f, 0.75f, 0.5f};
    auto* label = GameObject::Create("label")->AddComponent<Text>();
    auto* text = Add<TextFadeTween>(0.5f);
    text->target = label;
    text->from = 1;
    text->to = 0.25f;
    // The four tweens run together, each on a different property, so none overwrites another's
    // result. Advancing for twice their duration also shows that the end values hold once they
    // have finished.
    for (DoTweenExtra* t : std::initializer_list<DoTweenExtra*>{size, slide, color, text}) t->Tween();
    Advance(1);
    EXPECT_EQ(label->color.a, 0.25f);
    EXPECT_EQ(rect->sizeDelta, (Vector2{300.5f, 40.25f}));
    EXPECT_EQ(rect->anchoredPosition, (Vector2{-12.5f, 7.75f}));
    EXPECT_EQ(image->color, (Color{0.25f, 0.5f, 0.75f, 0.5f}));

    auto* move = Add<TransformSlideTween>(0.5f);
    move->target = rect;  // a rect transform is a transform: local position moves its pivot
    move->from = {0, 0, 5};
    move->to = {10, 20, 5};
    move->Tween();
    Advance(0.25);
    // Halfway from 0 to 10 in x. The next check is at the end, where y has reached 20.
    EXPECT_FLOAT_EQ(rect->localPosition().x, 5);
    Advance(0.25);
    EXPECT_FLOAT_EQ(rect->localPosition().y, 20);
}

TEST_F(TweenComponents, RotationUsesItsModeForTheTweenAndFastForTheSnap) {
    auto* rotate = Add<RectTransformRotationTween>(1);
    rotate->target = rect;
    rotate->from = {0, 0, 720};  // the fast snap lands on the same orientation, 0
    rotate->to = {0, 0, 360};
    rotate->rotateMode = RotateMode::FastBeyond360;
    rotate->Tween();
    Advance(0.5);  // a snap to 720 would put this at 540
    // From 0 to 360 the tween makes a full turn, where the shortest way would not move at all.
    // Halfway is therefore 180.
    EXPECT_FLOAT_EQ(rect->eulerAngles().z, 180);
    Advance(0.5);
    // The angle is reported as 360 and not wrapped round to 0.
    EXPECT_FLOAT_EQ(rect->eulerAngles().z, 360);
}

TEST_F(TweenComponents, TweenAgainStartsASecondPairBesideTheFirst) {
    auto* fade = Add<ImageFadeTweenFromTo>(1);
    fade->target = image;
    fade->Tween();
    fade->Tween();
    // Each call adds two tweens, the snap and the animation. Nothing from the first call is
    // stopped, so two calls make four.
    EXPECT_EQ(TweenManager::ActiveCount(), 4);
}

TEST_F(TweenComponents, LoopOnlyWhereTheComponentLoops) {
    auto* fade = Add<ImageFadeTweenFromTo>(1);
    fade->target = image;
    // This component has no loop of its own, so the call does nothing and leaves the handle empty.
    fade->Loop();
    EXPECT_EQ(fade->loopTween, nullptr);
    EXPECT_EQ(TweenManager::ActiveCount(), 0);

    auto* slide = Add<RectTransformSlideTween>(1);
    slide->target = rect;
    slide->to = {100, 0};
    slide->Loop();
    Advance(1.5);  // yoyo: out in the first second, halfway back at 1.5 s
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 50);
    slide->StopLoop();
    Advance(0.5);
    // StopLoop leaves the value where it was. Had the loop gone on, it would have been back at 0
    // by now.
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 50);
}

TEST_F(TweenComponents, SilentOnEnableJumpsToTheEndEachTimeItIsEnabled) {
    auto* fade = Add<ImageFadeTweenFromTo>(1, 1);
    fade->target = image;
    fade->to = 0.25f;
    fade->silentOnEnable = true;
    // The component is already enabled when it is added, so it must be switched off first for the
    // next line to count as enabling.
    fade->SetEnabled(false);
    fade->SetEnabled(true);
    runtime.Step(Frame);
    // The fade has a delay and a duration of one second each, yet a single frame is enough to
    // reach the end value.
    EXPECT_FLOAT_EQ(image->color.a, 0.25f);

    image->color.a = 1;
    // With the flag off, enabling must leave the alpha set just above alone.
    fade->silentOnEnable = false;
    fade->SetEnabled(false);
    fade->SetEnabled(true);
    runtime.Step(Frame);
    EXPECT_EQ(image->color.a, 1);
}

TEST_F(TweenComponents, ATargetDestroyedMidwayEndsItsTweensQuietly) {
    auto* color = Add<ImageColorTween>(1);
    color->target = image;
    color->Loop();
    Advance(0.5);
    Destroy(element);
    Advance(0.5);
    // The loop would never finish by itself. It ends because its target is gone, although the
    // component that started it is still alive.
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
    color->StopLoop();  // the handle is still safe to use
}

TEST_F(TweenComponents, CrossFadeReplacesTheRunningOneOfTheSameGraphic) {
    UiTweens::CrossFadeAlpha(*image, 0, 0.5f);
    Advance(0.25);
    EXPECT_FLOAT_EQ(image->GetAlpha(), 0.5f);
    // The second fade starts from the current alpha of 0.5, not from 0 or 1, so halfway through it
    // reaches 0.75.
    UiTweens::CrossFadeAlpha(*image, 1, 0.5f);
    Advance(0.25);
    EXPECT_FLOAT_EQ(image->GetAlpha(), 0.75f);
    // Had the first fade been left running, the count would be 2 and both would write the same
    // alpha.
    EXPECT_EQ(TweenManager::ActiveCount(), 1);
    EXPECT_EQ(image->color.a, 1);  // the authored colour is untouched
}

TEST_F(TweenComponents, FillAmountWithFlashSwingsAndLandsOnItsEnd) {
    image->fillAmount = 0;
    // The default Flash makes two flashes, which split the time into three equal parts: up, back
    // and up again. Over 1.5 s each part lasts 0.5 s, or four frames.
    UiTweens::FillAmount(*image, 0.6f, 1.5f)->SetEase(Ease::Flash);
    std::vector<float> seen;
    for (int i = 0; i < 12; ++i) {
        runtime.Step(Frame);
        seen.push_back(image->fillAmount);
    }
    // Entry i is taken after i + 1 frames, so index 3 is at 0.5 s, index 7 at 1.0 s and index 11
    // at 1.5 s.
    EXPECT_FLOAT_EQ(seen[3], 0.6f);  // 0.5 s: the first flash is full
    EXPECT_FLOAT_EQ(seen[7], 0);     // 1.0 s: back at the start
    EXPECT_FLOAT_EQ(seen[11], 0.6f);
}

TEST_F(TweenComponents, SceneFilesSetTheAuthoredFields) {
    auto path = std::filesystem::temp_directory_path() / "tween_components_test.scene.json";
    // The stream is a temporary that is closed at the end of this statement, so the file is
    // completely written before it is loaded.
    std::ofstream(path) << R"({"objects": [
      {"name": "panel", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
      {"name": "spin", "components": [{"type": "RectTransformRotationTween", "fields": {
        "target": "panel", "from": [0, 0, 0], "to": [0, 0, 90], "duration": 2, "delay": 0.5,
        "easing": "InOutSine", "silentOnEnable": true, "loopType": "Restart", "rotateMode": "LocalAxisAdd"}}]},
      {"name": "fade", "components": [{"type": "ImageFadeTweenFromTo", "fields": {
        "target": "panel", "from": 1, "to": 0, "easing": 30}}]}]})";
    std::string error;
    ASSERT_TRUE(SceneManager::LoadSceneFile(path.string(), &error)) << error;
    std::filesystem::remove(path);
    auto* spin = GameObject::Find("spin")->GetComponent<RectTransformRotationTween>();
    // The file gives only an object's name. The loader resolves it to the component of the type
    // that the field holds, here the panel's RectTransform.
    EXPECT_EQ(spin->target.get(), GameObject::Find("panel")->GetComponent<RectTransform>());
    EXPECT_EQ(spin->to, (Vector3{0, 0, 90}));
    EXPECT_EQ(spin->duration, 2);
    EXPECT_EQ(spin->delay, 0.5f);
    EXPECT_EQ(spin->easing, Ease::InOutSine);
    EXPECT_TRUE(spin->silentOnEnable);
    EXPECT_EQ(spin->loopType, LoopType::Restart);
    EXPECT_EQ(spin->rotateMode, RotateMode::LocalAxisAdd);
    auto* fade = GameObject::Find("fade")->GetComponent<ImageFadeTweenFromTo>();
    // An easing may be written as a number as well as a name, and 30 is read as OutBounce.
    EXPECT_EQ(fade->easing, Ease::OutBounce);
    EXPECT_EQ(fade->from, 1);
    EXPECT_EQ(fade->loopType, LoopType::Yoyo);  // the default
}

}  // namespace
