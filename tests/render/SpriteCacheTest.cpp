#include "engine/render/SpriteCache.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Fixture {
    SpriteCache cache;
    int builds = 0;

    // One draw of texture `id` at `version`: true when it came from (or went into) the cache.
    bool Draw(std::uint64_t id, std::uint64_t version, int width = 100, int height = 100) {
        SpriteCache::Key key{version, id, {0, 0, 10, 10}, {}, 0, width, height, true};
        return cache.Get(key, [&](SpriteCache::Entry& e) {
            ++builds;
            e.width = width;
            e.height = height;
            e.pixels.assign(static_cast<std::size_t>(width) * height, 0);
        }) != nullptr;
    }
};

TEST(SpriteCacheTest, AStillPictureIsKeptFromItsSecondDrawOn) {
    Fixture f;
    EXPECT_FALSE(f.Draw(1, 1));
    EXPECT_TRUE(f.Draw(1, 1));
    EXPECT_TRUE(f.Draw(1, 1));
    EXPECT_EQ(f.builds, 1);
    EXPECT_EQ(f.cache.Bytes(), 100u * 100 * 4);
}

TEST(SpriteCacheTest, APictureDrawnAtANewVersionIsDroppedAndNeverCachedAgain) {
    Fixture f;
    f.Draw(1, 1), f.Draw(1, 1);  // a still sprite, cached
    f.Draw(2, 10), f.Draw(2, 10);  // a video's first frame, drawn twice
    ASSERT_EQ(f.cache.Count(), 2u);

    // Its later frames, each drawn twice as a 30 fps clip is at 60 frames a second.
    for (std::uint64_t frame = 11; frame < 20; ++frame) {
        EXPECT_FALSE(f.Draw(2, frame));
        EXPECT_FALSE(f.Draw(2, frame));
    }
    EXPECT_EQ(f.cache.Count(), 1u);
    EXPECT_EQ(f.cache.Bytes(), 100u * 100 * 4);
    EXPECT_EQ(f.builds, 2);
    EXPECT_TRUE(f.Draw(1, 1));  // the still sprite stays
}

}  // namespace
