/*
 * Checks the hand-over of video frames from a drawing thread to a displaying one. The writer fills
 * the back bitmap and publishes it; the reader's take swaps its own bitmap for the newest
 * published one, or returns false when there is nothing newer. Storage therefore moves between the
 * two sides without being copied.
 */
#include "engine/media/FrameExchange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using namespace engine;

TEST(FrameExchangeTest, TakesOnlyNewerFramesBySwappingStorage) {
    FrameExchange exchange;
    Bitmap front;
    EXPECT_FALSE(exchange.Take(front));

    Bitmap& back = exchange.Back(4, 2);
    back.Set(0, 0, {1, 2, 3, 255});
    // The address is remembered to prove below that taking swaps storage and copies no pixels.
    const auto* storage = back.pixels.data();
    EXPECT_FALSE(exchange.Fresh());
    exchange.Publish();
    EXPECT_TRUE(exchange.Fresh());
    ASSERT_TRUE(exchange.Take(front));
    EXPECT_FALSE(exchange.Fresh());
    EXPECT_EQ(front.pixels.data(), storage);
    EXPECT_EQ(front.At(0, 0), (Color32{1, 2, 3, 255}));
    EXPECT_FALSE(exchange.Take(front));
    EXPECT_EQ(exchange.Published(), 1u);
}

TEST(FrameExchangeTest, ThreeBuffersCirculateWithoutNewAllocations) {
    FrameExchange exchange;
    Bitmap front(8, 8);
    std::atomic<bool> done{false};
    std::thread renderer([&] {
        for (int i = 1; i <= 2000; ++i) {
            Bitmap& back = exchange.Back(8, 8);
            back.Set(0, 0, {std::uint8_t(i), 0, 0, 255});
            back.Set(7, 7, {std::uint8_t(i), 0, 0, 255});
            exchange.Publish();
        }
        done = true;
    });
    std::set<const std::uint8_t*> storages;
    auto take = [&] {
        if (!exchange.Take(front)) return;
        // A taken frame is whole: both of its corners come from the same draw.
        EXPECT_EQ(front.At(0, 0), front.At(7, 7));
        storages.insert(front.pixels.data());
    };
    while (!done) take();
    renderer.join();
    // The loop may end before the last publish was taken, so one more take after the join fetches
    // it. Frame 2000 is stored in a byte as 2000 - 7 * 256 = 208.
    take();
    EXPECT_EQ(front.At(0, 0).r, std::uint8_t(2000));
    EXPECT_LE(storages.size(), 3u);
}
