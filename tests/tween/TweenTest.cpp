/*
 * Runs tweens on a virtual clock, mostly on one float reached through a getter and a setter. A
 * tween joins the TweenManager when it is made and moves with each step of the Runtime. It reads
 * its start value at its first update after any delay, then writes eased values until it completes
 * or is killed. Tests that expect exact values along the way set a linear ease, since the
 * manager's default would apply otherwise.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include "engine/scene/Runtime.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

// Frames of 1/8 s keep every sum of times exact.
constexpr double Frame = 0.125;

class Tweening : public ::testing::Test {
protected:
    Runtime runtime{Runtime::Options{.virtualClock = true}};
    float value = 0;

    // The result may be dropped, as the manager keeps the tween running; tests keep it to kill,
    // restart or query the tween. The lambdas reach the fixture's value, so a test can also change
    // it by hand between steps.
    std::shared_ptr<TweenerCore<float>> TweenValue(float to, float duration) {
        return Tweens::To<float>([this] { return value; }, [this](const float& v) { value = v; }, to, duration);
    }
    void Advance(double seconds) { runtime.Run(seconds, Frame); }
};

TEST_F(Tweening, ZeroDurationSetsTheEndValueAtTheNextUpdate) {
    TweenValue(5, 0);
    // Making the tween writes nothing: even a duration of 0 waits for the update.
    EXPECT_EQ(value, 0);
    runtime.Step(Frame);
    EXPECT_EQ(value, 5);
    // A finished tween leaves the manager by itself unless SetAutoKill(false) was called.
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(Tweening, TweensOfOnePropertyMadeInOneFrameApplyInCreationOrder) {
    value = 9;
    TweenValue(2, 0).get();
    TweenValue(4, 1)->SetEase(Ease::Linear);
    // The second tween reads its start after the first has snapped: it runs 2 -> 4.
    runtime.Step(Frame);
    // An eighth of the way from 2 to 4 is 2.25. A start read when the tween was made would have
    // been 9.
    EXPECT_FLOAT_EQ(value, 2 + 2 * 0.125f);
    Advance(0.5);
    EXPECT_FLOAT_EQ(value, 2 + 2 * 0.625f);
    Advance(0.5);
    EXPECT_FLOAT_EQ(value, 4);
}

TEST_F(Tweening, MadeDuringAFrameItCountsFromThatFrame) {
    // A tween made between frames has its first frame of time at the next step.
    TweenValue(1, 0.5f)->SetEase(Ease::Linear);
    runtime.Step(Frame);
    // One frame is a quarter of the 0.5 s, so the first step counts in full.
    EXPECT_FLOAT_EQ(value, 0.25f);
    Advance(0.375);
    EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(Tweening, DelayWaitsAndTheStartIsReadWhenItEnds) {
    TweenValue(10, 1)->SetDelay(0.5f).SetEase(Ease::Linear);
    Advance(0.25);
    value = 6;  // changed during the delay: the tween starts from here
    Advance(0.25);
    EXPECT_FLOAT_EQ(value, 6);
    Advance(0.5);
    // Halfway from 6 to 10. With the start of 0 that held when the tween was made, it would be 5.
    EXPECT_FLOAT_EQ(value, 8);
    Advance(0.5);
    EXPECT_FLOAT_EQ(value, 10);
}

TEST_F(Tweening, LoopTypes) {
    struct Case {
        LoopType type;
        int loops;
        std::vector<float> everyHalfSecond;  // values at 0.5, 1.0, 1.5, ... s
    };
    // Between loops Restart shows the start of the next one, so 1.0 s gives 0, and only the last
    // loop leaves 1 standing. Yoyo ends at 0 after an even number of loops and at 1 after an odd
    // one. Incremental goes on from where the last loop ended, so three loops reach 3. The
    // repeated last value of the finite cases checks that nothing moves after completion.
    const Case cases[] = {
        {LoopType::Restart, 2, {0.5f, 0.0f, 0.5f, 1.0f, 1.0f}},
        {LoopType::Yoyo, 2, {0.5f, 1.0f, 0.5f, 0.0f, 0.0f}},
        {LoopType::Yoyo, 3, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f}},
        {LoopType::Incremental, 3, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.0f}},
        {LoopType::Restart, -1, {0.5f, 0.0f, 0.5f, 0.0f, 0.5f, 0.0f, 0.5f}},
        {LoopType::Yoyo, -1, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.5f}},
    };
    for (const Case& c : cases) {
        value = 0;
        bool completed = false;
        auto tween = TweenValue(1, 1);
        tween->SetLoops(c.loops, c.type).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
        std::vector<float> seen;
        for (std::size_t i = 0; i < c.everyHalfSecond.size(); ++i) {
            Advance(0.5);
            seen.push_back(value);
        }
        EXPECT_EQ(seen, c.everyHalfSecond) << static_cast<int>(c.type) << " x" << c.loops;
        EXPECT_EQ(completed, c.loops > 0);
        // An endless tween never completes and stays active. It must be killed before the next
        // case, or it would go on writing to the shared value.
        EXPECT_EQ(tween->IsActive(), c.loops < 0);
        tween->Kill();
    }
}

TEST_F(Tweening, KillWithoutCompletingLeavesTheValueWhereItIs) {
    int completions = 0;
    auto tween = TweenValue(1, 1);
    tween->SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    Advance(0.5);
    tween->Kill();
    Advance(1);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(tween->IsActive());
}

TEST_F(Tweening, KillWithCompleteSetsTheEndAndCallsBackOnce) {
    int completions = 0;
    auto tween = TweenValue(3, 1);
    tween->OnComplete([&] { ++completions; });
    // Completes on the spot, with no step needed: the end value is set and OnComplete is called.
    tween->Kill(true);  // before its first update: it reads its start first
    // The tween is no longer active, so this call must not run the callback again.
    tween->Kill(true);
    Advance(1);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(completions, 1);
}

TEST_F(Tweening, AutoKillOffKeepsTheTweenToRestart) {
    int completions = 0;
    auto tween = TweenValue(1, 0.5f);
    tween->SetAutoKill(false).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    Advance(1);
    // Complete but still active: this is what lets Restart use it again.
    EXPECT_TRUE(tween->IsActive());
    EXPECT_TRUE(tween->IsComplete());
    value = 0.5f;
    tween->Restart();
    Advance(0.25);
    // Restart reads the start anew: halfway from 0.5 to 1 is 0.75, where the old start of 0 would
    // give 0.5.
    EXPECT_FLOAT_EQ(value, 0.75f);
    Advance(0.25);
    // The callback stays set and runs once for each time the tween is played to its end.
    EXPECT_EQ(completions, 2);
}

TEST_F(Tweening, CallbacksRunInTheTweensOwnUpdateAndMayStartMore) {
    std::vector<std::string> order;
    auto chain = [&] {
        order.push_back("first at " + std::to_string(Time::time()));
        TweenValue(7, 0)->OnComplete([&] { order.push_back("second at " + std::to_string(Time::time())); });
    };
    TweenValue(1, 0.25f)->OnComplete(chain);
    Advance(0.25);
    // The tween made inside the callback is updated within the same frame, so with a duration of 0
    // it also completes at 0.25 s.
    EXPECT_EQ(order, (std::vector<std::string>{"first at 0.250000", "second at 0.250000"}));
    EXPECT_EQ(value, 7);
}

class Target : public Component {};

TEST_F(Tweening, ATweenWhoseTargetIsDestroyedDiesQuietly) {
    auto* target = GameObject::Create("target")->AddComponent<Target>();
    bool completed = false;
    auto tween = TweenValue(1, 1);
    tween->SetTarget(target).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
    Advance(0.5);
    Destroy(target);
    runtime.Step(Frame);  // destroyed at the end of this frame
    // Read after the step, because the tween may still move in the frame that destroys its target.
    // From here on the value must stand still.
    float left = value;
    Advance(1);
    EXPECT_EQ(value, left);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(tween->IsActive());
}

TEST_F(Tweening, FollowsScaledTime) {
    TweenValue(1, 1)->SetEase(Ease::Linear);
    Time::SetTimeScale(0.5f);
    Advance(1);
    // At half scale, 1 s of steps counts as 0.5 s for the tween.
    EXPECT_FLOAT_EQ(value, 0.5f);
    Time::SetTimeScale(1);
    Advance(0.5);
    EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(Tweening, UnsetEaseIsTheManagersDefault) {
    TweenValue(1, 1);
    Advance(0.5);
    // Compared with the curve itself instead of a number, so the test holds whichever ease is the
    // default.
    EXPECT_FLOAT_EQ(value, Easing::Evaluate(TweenManager::DefaultEase(), 0.5f));
}

TEST_F(Tweening, RotationModes) {
    struct Case {
        RotateMode mode;
        float from, to, halfway, end;
    };
    // Angles are written past 360 or below 0 without being wrapped: Fast goes from 350 to 10 by
    // adding 20 and ends at 370. The two add modes take the given angle as an amount, so 30 with
    // -90 passes -15 and ends at -60.
    const Case cases[] = {
        {RotateMode::Fast, 350, 10, 360, 370},            // the short way across 0
        {RotateMode::FastBeyond360, 0, 720, 360, 720},    // two whole turns
        {RotateMode::WorldAxisAdd, 30, 90, 75, 120},      // by 90 on top of 30
        {RotateMode::LocalAxisAdd, 30, -90, -15, -60},
    };
    for (const Case& c : cases) {
        // The lambdas refer to this variable, which lasts for one pass. The two advances finish
        // the 1 s tween before it goes out of scope.
        Vector3 euler{0, 0, c.from};
        Tweens::Rotate([&] { return euler; }, [&](const Vector3& v) { euler = v; }, {0, 0, c.to}, 1, c.mode)
            ->SetEase(Ease::Linear);
        Advance(0.5);
        EXPECT_FLOAT_EQ(euler.z, c.halfway) << static_cast<int>(c.mode);
        Advance(0.5);
        EXPECT_FLOAT_EQ(euler.z, c.end) << static_cast<int>(c.mode);
    }
}

// Turning a target that lies on its side (90 about z) by 90 about y: about the world's y axis
// it keeps lying on its side facing another way; about its own y axis (now the world's x)
// it tips over.
TEST_F(Tweening, AddingOnWorldAndOnLocalAxesDifferForATurnAboutTwoAxes) {
    struct Case {
        RotateMode mode;
        Vector3 halfway, end;
    };
    // With x at -90, y and z turn about the same line and only their sum counts. The local turn
    // therefore ends at {-90, 90, 0}, the same rotation as {-90, 0, 90}, though its z read 90
    // halfway.
    const Case cases[] = {
        {RotateMode::WorldAxisAdd, {0, 45, 90}, {0, 90, 90}},
        {RotateMode::LocalAxisAdd, {-45, 0, 90}, {-90, 90, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Vector3 euler{0, 0, 90};
        Tweens::Rotate([&] { return euler; }, [&](const Vector3& v) { euler = v; }, {0, 90, 0}, 1, c.mode)
            ->SetEase(Ease::Linear);
        for (const Vector3& expected : {c.halfway, c.end}) {
            Advance(0.5);
            EXPECT_NEAR(euler.x, expected.x, 1e-3);
            EXPECT_NEAR(euler.y, expected.y, 1e-3);
            EXPECT_NEAR(euler.z, expected.z, 1e-3);
        }
    }
}

TEST_F(Tweening, MaterialFloat) {
    auto material = std::make_shared<Material>();
    material->SetFloat("_Cutoff", 0.5f);
    Tweens::Float(material, "_Cutoff", 1, 1)->SetEase(Ease::Linear);
    Advance(0.5);
    // Halfway from the 0.5 already in the material to 1.
    EXPECT_FLOAT_EQ(material->GetFloat("_Cutoff"), 0.75f);
}

TEST(TweenRuntime, ANewRuntimeStartsWithNoTweens) {
    // Declared outside both runtimes because the tweens' lambdas refer to it.
    float value = 0;
    auto make = [&] {
        Tweens::To<float>([&] { return value; }, [&](const float& v) { value = v; }, 1, 10);
    };
    {
        Runtime first{Runtime::Options{.virtualClock = true}};
        make();
        make();
        EXPECT_EQ(TweenManager::ActiveCount(), 2);
    }
    Runtime second{Runtime::Options{.virtualClock = true}};
    // The first runtime ended with two 10 s tweens unfinished. They must not carry over, or they
    // would be updated along with the tweens of the second.
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
    make();
    EXPECT_EQ(TweenManager::ActiveCount(), 1);
}

}  // namespace
