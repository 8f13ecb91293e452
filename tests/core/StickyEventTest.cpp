/*
 * Tests an event that remembers its last raised value for handlers that subscribe later. Raise
 * calls the current handlers at once, while a late subscriber gets the remembered value through
 * the main thread's queue at the next Drain. Each test records deliveries in order as
 * "name:value".
 */
#include "engine/core/StickyEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class StickyEventTest : public ::testing::Test {
protected:
    // The queue is static and outlives the fixture, so it is emptied on both sides of a test to
    // keep hand-ons from leaking into the next.
    void SetUp() override { engine::MainThread::Drain(); }
    void TearDown() override { engine::MainThread::Drain(); }

    engine::StickyEvent<std::string>::Id Listen(const std::string& name) {
        return event.Subscribe([this, name](const std::string& v) { seen.push_back(name + ":" + v); });
    }

    engine::StickyEvent<std::string> event;
    std::vector<std::string> seen;
};

TEST_F(StickyEventTest, ALateHandlerGetsTheLastValueOnceAtTheNextDrain) {
    Listen("early");
    event.Raise("a");
    event.Raise("b");
    Listen("late");
    // Not inside Subscribe: the subscriber may still be setting itself up.
    EXPECT_EQ(seen, (std::vector<std::string>{"early:a", "early:b"}));
    engine::MainThread::Drain();
    engine::MainThread::Drain();
    EXPECT_EQ(seen, (std::vector<std::string>{"early:a", "early:b", "late:b"}));
}

TEST_F(StickyEventTest, NothingRaisedNothingHandedOn) {
    Listen("late");
    engine::MainThread::Drain();
    EXPECT_TRUE(seen.empty());
}

TEST_F(StickyEventTest, ARaiseBeforeTheHandOnReachesTheHandlerOnlyOnce) {
    event.Raise("old");
    Listen("late");
    // Delivers "new" directly and cancels the pending hand-on, so the drain adds neither "old" nor
    // a second "new".
    event.Raise("new");
    engine::MainThread::Drain();
    EXPECT_EQ(seen, (std::vector<std::string>{"late:new"}));
}

TEST_F(StickyEventTest, AHandlerGoneOrAValueForgottenGetsNothing) {
    event.Raise("a");
    auto gone = Listen("gone");
    event.Unsubscribe(gone);
    engine::MainThread::Drain();
    EXPECT_TRUE(seen.empty());

    Listen("forgotten");
    // Drops the hand-on already queued for "forgotten" as well as the value, so "after" finds
    // nothing to receive.
    event.Forget();
    Listen("after");
    engine::MainThread::Drain();
    EXPECT_TRUE(seen.empty());
}

}  // namespace
