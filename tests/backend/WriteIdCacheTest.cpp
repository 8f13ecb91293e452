/*
 * Tests a cache that tells whether a writer's write id was already applied. The answer has three
 * states: true and false count only for a writer whose ids were loaded, while nullopt sends the
 * caller to the store. Load brings a writer in, Add records later commits, and two limits apply:
 * ids per writer and ids in total.
 */
#include "backend/WriteIdCache.h"

#include <gtest/gtest.h>

namespace snortlock::backend {
namespace {

TEST(WriteIdCacheTest, AnswersForLoadedWritersOnlyAndByPathIdAndAge) {
    WriteIdCache cache(100);
    EXPECT_EQ(cache.Applied("u1", "/votes/c/k", "v1", 0), std::nullopt) << "not loaded: the store must tell";
    cache.Load("u1", {{"/votes/c/k", "v1", 100}});
    cache.Add({"u2", "/votes/c/k", "v9"}, 100);
    EXPECT_EQ(cache.Applied("u2", "/votes/c/k", "v9", 0), std::nullopt) << "a commit does not load its writer";
    cache.Add({"u1", "/votes/c/j", "v2"}, 200);
    const struct {
        const char* path;
        const char* id;
        int64_t since;
        bool applied;
    } cases[] = {
        {"/votes/c/k", "v1", 100, true},  {"/votes/c/k", "v1", 101, false},  // past its age
        {"/votes/c/j", "v1", 0, false},   {"/votes/c/k", "v2", 0, false},    // another path, another id
        {"/votes/c/j", "v2", 200, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.id);
        EXPECT_EQ(cache.Applied("u1", c.path, c.id, c.since), c.applied);
    }
}

// As the store: the newest ids per writer are kept, and a load replaces what was cached.
TEST(WriteIdCacheTest, KeepsTheNewestIdsOfEachWriter) {
    // Room for two full writers, so the drops below come from the per-writer limit and not from
    // the total.
    WriteIdCache cache(2 * Store::kWriteIdsPerWriter);
    std::vector<WriteIdCache::Kept> ids;
    for (int64_t i = 0; i < Store::kWriteIdsPerWriter; ++i) ids.push_back({"/p", "v" + std::to_string(i), 1});
    cache.Load("u1", ids);
    cache.Add({"u1", "/p", "v0"}, 2);  // seen by the load and by its commit: still one
    EXPECT_EQ(cache.Applied("u1", "/p", "v0", 0), true);
    // One id past the limit. The repeated v0 kept its first place in the order despite its later
    // time, so it is the one dropped.
    cache.Add({"u1", "/p", "new"}, 3);
    EXPECT_EQ(cache.Applied("u1", "/p", "v0", 0), false) << "the oldest goes";
    EXPECT_EQ(cache.Applied("u1", "/p", "v1", 0), true);
    EXPECT_EQ(cache.Applied("u1", "/p", "new", 0), true);
    // An empty load still leaves u1 loaded: the answer is a firm false, not nullopt.
    cache.Load("u1", {});
    EXPECT_EQ(cache.Applied("u1", "/p", "new", 0), false);
}

TEST(WriteIdCacheTest, ForgetsTheWritersUsedLongestAgoPastItsCapacity) {
    WriteIdCache cache(4);
    cache.Load("a", {{"/p", "1", 1}, {"/p", "2", 1}});
    cache.Load("b", {{"/p", "1", 1}, {"/p", "2", 1}});
    EXPECT_EQ(cache.Applied("a", "/p", "1", 0), true);  // a is now used after b
    // a and b fill the capacity with 2 + 2 ids; this fifth id pushes out b, whose last use is the
    // oldest, and leaves three.
    cache.Load("c", {{"/p", "1", 1}});
    EXPECT_EQ(cache.Applied("b", "/p", "1", 0), std::nullopt);
    EXPECT_EQ(cache.Applied("a", "/p", "1", 0), true);
    EXPECT_EQ(cache.Applied("c", "/p", "1", 0), true);
    cache.Load("big", {{"/p", "1", 1}, {"/p", "2", 1}, {"/p", "3", 1}, {"/p", "4", 1}, {"/p", "5", 1}});
    EXPECT_EQ(cache.Applied("big", "/p", "5", 0), true) << "the writer being loaded stays, however many ids it has";
    EXPECT_EQ(cache.Applied("a", "/p", "1", 0), std::nullopt);
}

}  // namespace
}  // namespace snortlock::backend
