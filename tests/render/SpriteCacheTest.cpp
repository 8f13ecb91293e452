#include "engine/render/SpriteCache.h"

#include <gtest/gtest.h>

#include <map>

using namespace engine;

namespace {

struct Fixture {
    SpriteCache cache;
    int builds = 0;
    std::map<std::uint64_t, TexturePtr> textures;  // by the ids the draws name

    // One draw of texture `id` at `version`: true when it came from (or went into) the cache.
    bool Draw(std::uint64_t id, std::uint64_t version, int width = 100, int height = 100) {
        SpriteCache::Key key{version, id, {0, 0, 10, 10}, {}, 0, width, height, true};
        auto& texture = textures[id];
        if (!texture) texture = Texture::Create(10, 10);
        return cache.Get(key, texture, [&](SpriteCache::Entry& e) {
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

TEST(SpriteCacheTest, AMovingPictureKeepsOnlyItsLatestFrame) {
    Fixture f;
    f.Draw(1, 1), f.Draw(1, 1);    // a still sprite, cached
    f.Draw(2, 10), f.Draw(2, 10);  // a video's first frame, cached like any sprite
    ASSERT_EQ(f.cache.Count(), 2u);

    // Its later frames, each drawn twice as a 30 fps clip is in a 60 fps game, and at two
    // sizes: each built once per size, the earlier frames dropped.
    for (std::uint64_t frame = 11; frame < 20; ++frame) {
        for (int draw = 0; draw < 2; ++draw) {
            EXPECT_TRUE(f.Draw(2, frame));
            EXPECT_TRUE(f.Draw(2, frame, 50, 50));
        }
    }
    EXPECT_EQ(f.builds, 2 + 9 * 2);
    EXPECT_EQ(f.cache.Count(), 3u);
    EXPECT_EQ(f.cache.Bytes(), (100u * 100 + 100 * 100 + 50 * 50) * 4);
    EXPECT_TRUE(f.Draw(1, 1));  // the still sprite stays
    EXPECT_EQ(f.builds, 2 + 9 * 2);
}

// A texture that is gone is never drawn again (ids are not reused): what was kept of it, the
// last frame of a video that has closed as much as a still, goes at the next admission.
TEST(SpriteCacheTest, ThePicturesOfATextureThatIsGoneAreDropped) {
    Fixture f;
    f.Draw(1, 1), f.Draw(1, 1);  // a still sprite, cached
    for (std::uint64_t frame = 10; frame < 13; ++frame) f.Draw(2, frame);  // a video's latest frame
    f.Draw(3, 30), f.Draw(3, 30);  // a picture that closes
    ASSERT_EQ(f.cache.Count(), 3u);
    f.textures.erase(2);
    f.textures.erase(3);
    f.Draw(4, 40), f.Draw(4, 40);
    EXPECT_EQ(f.cache.Count(), 2u);
    EXPECT_EQ(f.cache.Bytes(), 2u * 100 * 100 * 4);
    EXPECT_TRUE(f.Draw(1, 1));
    EXPECT_TRUE(f.Draw(4, 40));
}

}  // namespace
