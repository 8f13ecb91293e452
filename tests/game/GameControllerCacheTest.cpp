// The clip cache against a scripted backend and a loopback clip server: which clips are
// fetched and when, the reset of a watched-out category, and a queue size of 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/GameProcess.h"
#include "tests/game/GameFlow.h"

using namespace com::Brackenlow::Snortlock;
using engine::PlayerPrefs;

namespace {

using GameControllerCache = gametest::GameFlow;

const std::string kReset = "GameController -> All Videos Watched!";

TEST_F(GameControllerCache, SpecialsAreFetchedFirstAndACachedClipIsNotFetchedAgain) {
    UseBackend({"s1", "s2"}, {"v1"}, {{"loading_period", "600"}, {"cache_queue_size", "3"}});
    std::ofstream(folder.Path("cache/v1.mp4")) << gametest::WholeClip("kept");
    Boot(600);
    auto cached = [&] { return log.Count("is already cached") + log.Count("Success") >= 3; };
    ASSERT_TRUE(RunUntil(cached));
    // Long enough for the picker to top the queue up again: the kept clip is still not fetched.
    RunFor(6);
    EXPECT_EQ(controller->cacheQueueSize, 3);

    std::vector<std::string> order;
    for (const auto& line : log.Lines())
        for (const char* key : {"s1", "s2", "v1"})
            if (line.text == std::string("GameController -> Downloading video with key: ") + key ||
                line.text == std::string("GameController -> Video with key: ") + key + " is already cached")
                order.push_back(key);
    // The first round may take a clip off the cache and the picker tops it up again.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 3), (std::vector<std::string>{"s1", "s2", "v1"}));
    auto requested = Requested();
    std::sort(requested.begin(), requested.end());
    EXPECT_EQ(requested, (std::vector<std::string>{"s1", "s2"}));
    runtime.reset();  // the file writers are done
    EXPECT_EQ(e2e::ReadFile(folder.Path("cache/s1.mp4")), gametest::WholeClip("clip s1"));
    EXPECT_EQ(e2e::ReadFile(folder.Path("cache/s2.mp4")), gametest::WholeClip("clip s2"));
    EXPECT_EQ(e2e::ReadFile(folder.Path("cache/v1.mp4")), gametest::WholeClip("kept"));
}

// A scene without a SaveManager: each slot waits for one (the picker must not spin within a
// frame), and one that comes later caches the clips.
TEST_F(GameControllerCache, ClipsWaitForASaveManagerThatComesLater) {
    UseBackend({"s1", "s2"}, {"v1"}, {{"loading_period", "600"}, {"cache_queue_size", "2"}});
    withSaveManager = false;
    Boot(600);
    ASSERT_TRUE(RunUntil([&] { return log.Count("No SaveManager in the scene") >= 2; }));
    RunFor(6);  // two more passes of the picker
    EXPECT_EQ(log.Count("No SaveManager in the scene"), 2);
    EXPECT_TRUE(Requested().empty());

    engine::GameObject::Find("Services")->AddComponent<SaveManager>();
    ASSERT_TRUE(RunUntil([&] { return log.Count("Success") >= 2; }));
    auto requested = Requested();
    std::sort(requested.begin(), requested.end());
    EXPECT_EQ(requested, (std::vector<std::string>{"s1", "s2"}));
}

TEST_F(GameControllerCache, EveryRegularClipWatchedResetsTheCategoryOnce) {
    StoreWatched({{nettest::kSpecials, {"s1"}}, {nettest::kDefaultVideos, {"v1", "v2"}}});
    UseBackend({"s1"}, {"v1", "v2"}, {{"loading_period", "600"}, {"cache_queue_size", "1"}});
    Boot(600);
    ASSERT_TRUE(RunUntil([&] { return log.Contains(kReset); }));
    RunFor(6);  // two more passes of the picker
    ASSERT_TRUE(RunUntilAnalyticsSent());
    EXPECT_EQ(Lines(kReset), 1);
    EXPECT_EQ(Events("custom_video"), std::vector<nlohmann::json>{nlohmann::json({{"state", "reset"}})});

    auto stored = engine::JsonConvert::DeserializeObject<GameController::Stats>(
        PlayerPrefs::GetString(Consts::PLayerPrefs_VideoStats));
    ASSERT_TRUE(stored.value);
    auto watched = [](const GameController::Stats& stats, const std::string& category, const std::string& key) {
        const auto* entries = stats.Find(category);
        const auto* entry = entries ? entries->videoStats.Find(key) : nullptr;
        return entry ? std::optional(entry->watched) : std::nullopt;
    };
    for (const auto* stats : {&controller->stats, &*stored.value}) {
        EXPECT_EQ(watched(*stats, nettest::kDefaultVideos, "v1"), false);
        EXPECT_EQ(watched(*stats, nettest::kDefaultVideos, "v2"), false);
        EXPECT_EQ(watched(*stats, nettest::kSpecials, "s1"), true);
    }
    // The category starts over: its clips are fetched again.
    EXPECT_FALSE(Requested().empty());
}

TEST_F(GameControllerCache, AQueueSizeOfZeroCachesNothingAndTheClipRequestEndsInTheVideoError) {
    UseBackend({"s1"}, {"v1"}, {{"loading_period", "600"}, {"cache_queue_size", "0"}});
    Boot(600);
    ASSERT_TRUE(RunUntil([&] { return controller->ready; }));
    EXPECT_EQ(controller->cacheQueueSize, 0);
    controller->loadingPeriod = 2;  // the wait for a ready clip gives up sooner
    ASSERT_TRUE(RunUntil([&] { return Marks("error in") == 1; }));
    EXPECT_EQ(controller->currentErrorType, GameController::ErrorType::Video);
    RunFor(10);  // the picker wakes every 2.5 s and takes nothing
    EXPECT_EQ(log.Count("GameController -> Downloading video"), 0);
    EXPECT_EQ(log.Count("is already cached"), 0);
    EXPECT_TRUE(Requested().empty());
    EXPECT_EQ(controller->CacheQeueSize(), 0);
}

TEST_F(GameControllerCache, TheClipOnScreenIsNotQueuedAgainUntilItStartsOrFails) {
    enum class End { Started, Failed };
    // v1 is the one regular clip not watched yet.
    UseBackend({"s1"}, {"v1", "v2"}, {{"loading_period", "600"}, {"cache_queue_size", "1"}});
    for (End end : {End::Started, End::Failed}) {
        SCOPED_TRACE(end == End::Started ? "started" : "failed");
        PlayerPrefs::DeleteAll();
        std::filesystem::remove(folder.Path("cache/v1.mp4"));
        StoreWatched({{nettest::kSpecials, {"s1"}}, {nettest::kDefaultVideos, {"v2"}}});
        Boot(600);
        ASSERT_TRUE(RunUntil([&] { return log.Contains(Playing("v1")); }));
        RunFor(6);  // two passes of the picker while v1 is opening
        EXPECT_TRUE(controller->cachedPranks.empty());
        EXPECT_TRUE(controller->queuePranks.empty());
        EXPECT_EQ(log.Count("GameController -> Video with key: v1 is already cached"), 0);

        if (end == End::Started) PrankVideoPlayer::OnVideoStart.Raise();
        else PrankVideoPlayer::OnVideoFailure.Raise();
        ASSERT_TRUE(RunUntil([&] { return controller->cachedPranks.size() == 1; }));
        if (end == End::Started) {
            // Every regular clip is watched now: the category starts over with either clip.
            EXPECT_EQ(Lines(kReset), 1);
        } else {
            // A clip that did not play was not watched and may come again.
            EXPECT_EQ(Keys(controller->cachedPranks), std::vector<std::string>{"v1"});
            EXPECT_EQ(Lines(kReset), 0);
        }
    }
}

TEST_F(GameControllerCache, AnEmptyRegularCategoryIsResetOnceUntilItHasClipsAgain) {
    StoreWatched({{nettest::kSpecials, {"s1"}}});
    UseBackend({"s1"}, {"v1"}, {{"loading_period", "600"}, {"cache_queue_size", "3"}});
    Boot(600);
    auto* firebase = FirebaseManager::Instance();
    auto regularEmpty = [&] { return firebase->GetVideos(nettest::kDefaultVideos).empty(); };
    ASSERT_TRUE(RunUntil([&] { return log.Contains(Playing("v1")); }));
    backend.Set(Regular() + "/v1", nullptr);
    ASSERT_TRUE(RunUntil(regularEmpty));
    RunFor(8);  // three passes of the picker
    EXPECT_EQ(Lines(kReset), 1);

    backend.Set(Regular() + "/v2", Record("v2"));
    ASSERT_TRUE(RunUntil([&] { return Keys(controller->cachedPranks) == std::vector<std::string>{"v2"}; }));
    EXPECT_EQ(Lines(kReset), 1);
    backend.Set(Regular() + "/v2", nullptr);
    ASSERT_TRUE(RunUntil(regularEmpty));
    RunFor(8);
    EXPECT_EQ(Lines(kReset), 2);
}

}  // namespace
