/*
 * Checks when coroutines started on a component resume, in which order, and what ends them. Each
 * test hands a routine references or pointers to state that it keeps itself, steps the runtime by
 * chosen amounts, and compares what the routine recorded. The clock is virtual, so time moves by
 * the step sizes and the expected frames and times can be worked out by hand.
 */
#include "engine/routines/Routine.h"

#include <gtest/gtest.h>

#include "engine/scene/Runtime.h"
#include "engine/time/Time.h"

using namespace engine;

namespace {

class Host : public Component {};

class Routines : public ::testing::Test {
protected:
    // Members are set up in declaration order, so the runtime exists before host creates its
    // object.
    Runtime runtime{Runtime::Options{.virtualClock = true}};
    Host* host = GameObject::Create("host")->AddComponent<Host>();
    std::vector<std::string> log;
};

TEST_F(Routines, NextFrameAndEndOfFrame) {
    // The lambda captures nothing and takes its state as a parameter: parameters are kept in the
    // coroutine frame, while a capture would live in the closure, a temporary that is gone once
    // this statement ends.
    host->StartCoroutine([](std::vector<std::string>& log) -> Routine {
        log.push_back("begin");
        co_await NextFrame();
        log.push_back("frame " + std::to_string(Time::frameCount()));
        co_await EndOfFrame();
        log.push_back("end of frame " + std::to_string(Time::frameCount()));
        co_yield 0;  // a plain value waits a frame
        log.push_back("frame " + std::to_string(Time::frameCount()));
    }(log));
    // StartCoroutine runs the body at once up to its first wait, before any Step.
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
    runtime.Step(0.016);
    runtime.Step(0.016);
    // The first Step resumes the routine in frame 1 and again at the end of that same frame; the
    // yield then holds it until the second Step.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "frame 1", "end of frame 1", "frame 2"}));
}

TEST_F(Routines, WaitForSecondsFollowsScaledTime) {
    float resumedAt = -1;
    host->StartCoroutine([](float& at) -> Routine {
        co_await WaitForSeconds(0.25f);
        at = Time::time();
    }(resumedAt));
    runtime.Step(0.1);
    runtime.Step(0.1);
    // 0.1 + 0.1 = 0.2 is still short of 0.25; the next step of 0.05 reaches it.
    EXPECT_LT(resumedAt, 0);
    runtime.Step(0.05);
    EXPECT_FLOAT_EQ(resumedAt, 0.25f);

    // Half time scale: 1 s of game time takes 2 s of clock.
    Time::SetTimeScale(0.5f);
    resumedAt = -1;
    host->StartCoroutine([](float& at) -> Routine {
        co_await WaitForSeconds(1.0f);
        at = Time::time();
    }(resumedAt));
    runtime.Run(1.9, 0.1);
    // 1.9 s of clock at half scale is 0.95 s of game time, short of the 1 s wait; the last 0.1 s
    // brings it to 1.0.
    EXPECT_LT(resumedAt, 0);
    runtime.Run(0.1, 0.1);
    EXPECT_GT(resumedAt, 0);
    Time::SetTimeScale(1);
}

TEST_F(Routines, ReusedWaitObjectStartsAnewEachTime) {
    int ticks = 0;
    host->StartCoroutine([](int& ticks) -> Routine {
        const WaitForSeconds wait(0.5f);
        for (;;) {
            co_await wait;
            ++ticks;
        }
    }(ticks));
    runtime.Run(2.0, 0.25);
    // Eight steps of 0.25 s, with each 0.5 s wait taking two of them, make four ticks. The one
    // const wait object serves all the rounds, so it can't carry elapsed time from one to the
    // next.
    EXPECT_EQ(ticks, 4);
}

TEST_F(Routines, WaitUntilTestsOncePerFrame) {
    int tests = 0;
    bool flag = false, done = false;
    host->StartCoroutine([](int& tests, bool& flag, bool& done) -> Routine {
        co_await WaitUntil([&] { ++tests; return flag; });
        done = true;
    }(tests, flag, done));
    // The predicate isn't tried when the routine starts, only from the next frame on.
    EXPECT_EQ(tests, 0);
    runtime.Step(0.1);
    runtime.Step(0.1);
    EXPECT_EQ(tests, 2);
    flag = true;
    runtime.Step(0.1);
    // The step that finds the predicate true also resumes the routine, so done is set in the same
    // frame as the third test.
    EXPECT_TRUE(done);
    EXPECT_EQ(tests, 3);
}

Routine Child(std::vector<std::string>& log) {
    log.push_back("child begin");
    co_await WaitForSeconds(1);
    log.push_back("child end");
}

TEST_F(Routines, AwaitingARoutineRunsItInlineAndResumesAfterIt) {
    host->StartCoroutine([](std::vector<std::string>& log) -> Routine {
        co_await Child(log);
        log.push_back("parent after child");
    }(log));
    EXPECT_EQ(log, (std::vector<std::string>{"child begin"}));
    runtime.Run(1.0, 0.5);
    // The child's end and the parent's next line both come within the step that completes the 1 s
    // wait.
    EXPECT_EQ(log, (std::vector<std::string>{"child begin", "child end", "parent after child"}));
}

TEST_F(Routines, AwaitingAStartedRoutineWaitsForItsEnd) {
    // This child is already running when the second routine awaits its handle. Awaiting the handle
    // only waits and doesn't run the body again, hence the single "child begin" in the log.
    auto child = host->StartCoroutine(Child(log));
    host->StartCoroutine([](RoutineHandle child, std::vector<std::string>& log) -> Routine {
        co_await child;
        log.push_back("waiter");
    }(child, log));
    runtime.Run(1.0, 0.25);
    EXPECT_EQ(log, (std::vector<std::string>{"child begin", "child end", "waiter"}));
    EXPECT_FALSE(child.Running());
}

TEST_F(Routines, RoutineEndsWithItsComponentAndObject) {
    auto counter = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame();
        }
    };
    int a = 0, b = 0;
    auto* other = GameObject::Create("other")->AddComponent<Host>();
    host->StartCoroutine(counter(a));
    other->StartCoroutine(counter(b));
    runtime.Step(0.1);
    Destroy(host);
    // Deactivating the object ends its routines at once, whereas Destroy above lets host finish
    // the coming frame.
    other->gameObject().SetActive(false);
    runtime.Step(0.1);  // host still runs this frame; destruction comes at its end
    runtime.Step(0.1);
    runtime.Step(0.1);
    // a counts 1 at the start, 2 in the first step and 3 in the frame at whose end host is
    // destroyed. b stops at 2, as its object was inactive before the second step.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(runtime.Routines().Count(), 0u);
}

TEST_F(Routines, StopCoroutineFromInsideEndsAtTheNextWait) {
    RoutineHandle self;
    int steps = 0;
    // The handle goes in by reference because self is assigned only after StartCoroutine returns.
    // The first NextFrame puts off its use until then.
    self = host->StartCoroutine([](Host* host, RoutineHandle& self, int& steps) -> Routine {
        co_await NextFrame();
        host->StopCoroutine(self);
        ++steps;
        co_await NextFrame();
        ++steps;
    }(host, self, steps));
    runtime.Step(0.1);
    runtime.Step(0.1);
    // Stopping doesn't cut the body off where it stands: the increment after StopCoroutine still
    // runs, and the one after the next wait doesn't.
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(self.Running());
}

TEST_F(Routines, InactiveObjectCannotStartRoutines) {
    host->gameObject().SetActive(false);
    auto handle = host->StartCoroutine(Child(log));
    EXPECT_FALSE(handle.Running());
    // Child logs before its first wait, so an empty log shows that its body never began.
    EXPECT_TRUE(log.empty());
}

}  // namespace

namespace {
// A predicate's captured state must come through a co_await intact (the compiler frees the
// expression's temporaries twice, so predicates capture by reference or pointer).
TEST_F(Routines, WaitUntilAndWaitWhileSeeStateThroughPointers) {
    auto shared = std::make_shared<int>(0);
    int* counter = shared.get();
    bool done = false;
    host->StartCoroutine([](int* counter, bool& done) -> Routine {
        co_await WaitUntil([counter] { return *counter >= 2; });
        co_await WaitWhile([counter] { return *counter < 4; });
        done = true;
    }(counter, done));
    for (int i = 0; i < 3; ++i) {
        ++*counter;
        runtime.Step(0.1);
    }
    // The counter is 3 here: the first wait was over at 2, but the second holds while it is below
    // 4.
    EXPECT_FALSE(done);
    ++*counter;
    runtime.Step(0.1);
    EXPECT_TRUE(done);
    EXPECT_EQ(shared.use_count(), 1);
}
}  // namespace
