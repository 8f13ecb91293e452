/*
 * Checks engine::StaticEvent, which calls its subscribed handlers on Raise. Handlers are removed
 * either by object and method or by the id that Subscribe returned, and the list may change during
 * a Raise, from a handler or from another thread.
 */
#include "engine/core/StaticEvent.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Listener {
    std::vector<int>* seen;
    int tag;
    // The tag goes into the hundreds, so one number tells who was called and with what: tag 2 and
    // value 7 give 207.
    void OnValue(int v) { seen->push_back(tag * 100 + v); }
};

TEST(StaticEvent, CallsListenersInSubscriptionOrder) {
    engine::StaticEvent<int> event;
    std::vector<int> seen;
    Listener a{&seen, 1}, b{&seen, 2};
    event.Subscribe(&b, &Listener::OnValue);
    event.Subscribe(&a, &Listener::OnValue);
    event.Raise(7);
    EXPECT_EQ(seen, (std::vector<int>{207, 107}));

    event.Unsubscribe(&b, &Listener::OnValue);
    seen.clear();
    event.Raise(1);
    EXPECT_EQ(seen, (std::vector<int>{101}));
}

TEST(StaticEvent, UnsubscribeOfUnknownHandlerChangesNothing) {
    engine::StaticEvent<> event;
    int calls = 0;
    auto id = event.Subscribe([&] { ++calls; });
    Listener other{nullptr, 0};
    engine::StaticEvent<int> typed;
    typed.Unsubscribe(&other, &Listener::OnValue);
    event.Unsubscribe(id + 1000);
    event.Raise();
    EXPECT_EQ(calls, 1);
}

TEST(StaticEvent, ListenerMayUnsubscribeItselfWhileRaised) {
    engine::StaticEvent<> event;
    int calls = 0;
    // Declared before subscribing because the handler captures it by reference and reads it only
    // when raised, after the assignment.
    engine::StaticEvent<>::Id id = 0;
    id = event.Subscribe([&] { ++calls; event.Unsubscribe(id); });
    event.Subscribe([&] { ++calls; });
    event.Raise();
    event.Raise();
    // The first Raise calls both handlers, the second only the one that stayed: 2 + 1.
    EXPECT_EQ(calls, 3);
}

TEST(StaticEvent, ConcurrentSubscriptionLosesNoListener) {
    engine::StaticEvent<> event;
    constexpr int threads = 8, perThread = 500;
    std::atomic<int> calls{0};
    std::vector<std::thread> workers;
    std::atomic<bool> stop{false};
    // Keeps raising while the workers change the list, so the calls overlap.
    std::thread raiser([&] { while (!stop) event.Raise(); });
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                auto id = event.Subscribe([&] { calls.fetch_add(0); });
                // Odd rounds take their handler out again, leaving 250 per thread, 2000 in all.
                if (i % 2) event.Unsubscribe(id);
            }
        });
    for (auto& w : workers) w.join();
    stop = true;
    raiser.join();
    EXPECT_EQ(event.Count(), static_cast<std::size_t>(threads * perThread / 2));
}

}  // namespace
