/*
 * Checks Transition and the tween components it starts through one shared log, so that a single
 * comparison covers both order and time. A transition waits for its delay, announces its
 * beginning, starts its tweens and announces its end after its own duration, however long the
 * tweens run. The begin and end events are static and shared by all transitions, while
 * onBeginEvents and onEndEvents belong to one object.
 */
#include "kit/DoTween Extra/Scripts/Transition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Runtime.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "kit/DoTween Extra/Scripts/TransitionSubscriber.h"

using namespace engine;
using namespace Tessarin::DoTweenExtra;

namespace {

// Exact in binary, and its multiples need no more than the three decimals that Now prints, so
// logged times can be compared as text.
constexpr double Frame = 0.125;

// A tween component over a plain float, recording when it was started.
class FloatTween : public DoTweenExtra {
public:
    float value = 0;
    float to = 1;
    std::vector<std::string>* log = nullptr;

    void Tween() override {
        if (log) log->push_back(name() + " tween");
        // The lambdas hold this, so the tween must not outlive the component. SetTarget ties the
        // two together: a tween dies with its target.
        Tweens::To<float>([this] { return value; }, [this](const float& v) { value = v; }, to, duration)
            ->SetEase(Ease::Linear)
            .SetTarget(this);
    }
    void Loop() override {
        // A set loopTween means that a loop is running. Disabling the component sets it back to
        // null, and only then does a new call start another.
        if (loopTween) return;
        loopTween = Tweens::To<float>([this] { return value; }, [this](const float& v) { value = v; }, to, duration);
        // -1 loops without end, so this tween stops only when something kills it.
        loopTween->SetEase(Ease::Linear).SetLoops(-1, loopType).SetTarget(this);
    }
};

class Transitions : public ::testing::Test {
protected:
    Runtime runtime{Runtime::Options{.virtualClock = true}};
    std::vector<std::string> log;

    void TearDown() override {
        // The events outlive the test, and their subscribers may hold references to its local
        // variables, so none may be left for the next test.
        Transition::OnTransitionBegin.Clear();
        Transition::OnTransitionEnd.Clear();
    }

    Transition* MakeTransition(float delay, float duration) {
        auto* t = GameObject::Create("transition")->AddComponent<Transition>();
        t->delay = delay;
        t->duration = duration;
        t->onBeginEvents.AddListener([this] { log.push_back("begin at " + Now()); });
        t->onEndEvents.AddListener([this] { log.push_back("end at " + Now()); });
        return t;
    }
    FloatTween* MakeTween(const std::string& name) {
        auto* tween = GameObject::Create(name)->AddComponent<FloatTween>();
        tween->SetName(name);
        tween->log = &log;
        return tween;
    }
    static std::string Now() {
        char text[16];
        std::snprintf(text, sizeof text, "%.3f", Time::time());
        return text;
    }
    void Advance(double seconds) { runtime.Run(seconds, Frame); }
};

TEST_F(Transitions, WithNoTweensBothAnnouncementsComeAtDelayAndDelayPlusDuration) {
    MakeTransition(0.5f, 1)->Transit();
    Advance(2);
    EXPECT_EQ(log, (std::vector<std::string>{"begin at 0.500", "end at 1.500"}));
}

TEST_F(Transitions, DefaultsEndAQuarterSecondAfterTheBeginning) {
    auto* t = GameObject::Create("transition")->AddComponent<Transition>();
    std::vector<float> at;
    t->onBeginEvents.AddListener([&] { at.push_back(Time::time()); });
    t->onEndEvents.AddListener([&] { at.push_back(Time::time()); });
    t->Transit();
    Advance(1);
    ASSERT_EQ(at.size(), 2u);
    // Only the gap is compared, which fixes the default duration at 0.25 s and leaves the default
    // delay open.
    EXPECT_FLOAT_EQ(at[1] - at[0], 0.25f);
}

TEST_F(Transitions, MissingAndDestroyedTweensAreSkipped) {
    auto* t = MakeTransition(0, 1);
    FloatTween* gone = MakeTween("gone");
    t->_UITweens = {MakeTween("first"), nullptr, gone, MakeTween("last")};
    Destroy(gone->gameObject().GetComponent<FloatTween>());
    // Takes the clock to 0.125 and removes the component, so the list holds a destroyed entry as
    // well as a null one. The transit then begins a frame later, at 0.250, and ends 1 s after
    // that.
    runtime.Step(Frame);
    t->Transit();
    Advance(2);
    EXPECT_EQ(log, (std::vector<std::string>{"begin at 0.250", "first tween", "last tween", "end at 1.250"}));
}

TEST_F(Transitions, TwoTransitsInOneFrameAnnounceTwice) {
    auto* t = MakeTransition(0, 0.5f);
    int begins = 0, ends = 0;
    Transition::OnTransitionBegin.Subscribe([&] { ++begins; });
    Transition::OnTransitionEnd.Subscribe([&] { ++ends; });
    t->Transit();
    // The second call neither cancels nor replaces the first, which is still waiting: each has its
    // own beginning and end.
    t->Transit();
    Advance(1);
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(ends, 2);
}

TEST_F(Transitions, SubscriberHearsBeginBeforeTheTransitionAndEndAfterIt) {
    auto* subscriber = GameObject::Create("subscriber")->AddComponent<TransitionSubscriber>();
    subscriber->onBeginEvents.AddListener([this] { log.push_back("subscriber begin"); });
    subscriber->onEndEvents.AddListener([this] { log.push_back("subscriber end"); });
    auto* t = MakeTransition(0, 0.5f);
    t->Transit();  // a delay of 0 still waits for the next frame
    Advance(1);
    // The static begin event fires before the transition's own begin listeners and the static end
    // event after its own end listeners, so the subscriber's entries enclose the others.
    EXPECT_EQ(log, (std::vector<std::string>{"subscriber begin", "begin at 0.125", "end at 0.625", "subscriber end"}));

    // Disabled, it hears nothing.
    subscriber->SetEnabled(false);
    log.clear();
    t->Transit();
    Advance(1);
    // The clock stood at 1 s when Transit was called, so the beginning comes one frame later, at
    // 1.125.
    EXPECT_EQ(log, (std::vector<std::string>{"begin at 1.125", "end at 1.625"}));
}

TEST_F(Transitions, StartsItsTweensAtTheBeginningAndEndsOnItsOwnDuration) {
    auto* t = MakeTransition(0.25f, 0.5f);
    FloatTween* tween = MakeTween("slow");
    tween->duration = 2;
    t->_UITweens = {tween};
    t->Transit();
    Advance(0.75);
    EXPECT_EQ(log, (std::vector<std::string>{"begin at 0.250", "slow tween", "end at 0.750"}));
    // Started at 0.25 s, it has run 0.5 s of its 2 s, a quarter of the way from 0 to 1.
    EXPECT_FLOAT_EQ(tween->value, 0.25f);  // the tween runs on after the end
}

TEST_F(Transitions, DisablingStopsTheLoopWhereItIsAndEnablingDoesNotRestartIt) {
    FloatTween* tween = MakeTween("loop");
    tween->duration = 1;
    tween->Loop();
    tween->Loop();  // a second call starts nothing
    EXPECT_EQ(TweenManager::ActiveCount(), 1);
    Advance(0.5);
    tween->SetEnabled(false);
    EXPECT_EQ(tween->loopTween, nullptr);
    Advance(0.5);
    // Half of a 1 s loop gives 0.5. Stopping neither completes the loop to 1 nor takes it back to
    // 0.
    EXPECT_FLOAT_EQ(tween->value, 0.5f);
    tween->SetEnabled(true);
    Advance(0.5);
    EXPECT_FLOAT_EQ(tween->value, 0.5f);
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
    // After StopLoop a new loop can begin.
    tween->Loop();
    EXPECT_NE(tween->loopTween, nullptr);
}

}  // namespace
