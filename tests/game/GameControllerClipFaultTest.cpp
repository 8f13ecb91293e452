// Clips that cannot be fetched, stored or played: a cut file is never played, a broken clip
// is fetched afresh and then left out, failing addresses back off, and an unwritable cache
// folder is said plainly instead of downloading what cannot be kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/GameProcess.h"
#include "tests/game/GameFlow.h"

using namespace com::Brackenlow::Snortlock;

namespace {

using GameControllerClipFault = gametest::GameFlow;

TEST_F(GameControllerClipFault, ACutClipIsDeletedAndDownloadedAgainBeforeItIsPlayed) {
    const std::string whole = gametest::WholeClip("clip v1");
    const std::string half = whole.substr(0, whole.size() / 2);
    UseBackend({"v1"}, {"v2"}, {{"loading_period", "600"}, {"cache_queue_size", "1"}});
    for (bool servedCut : {true, false}) {
        SCOPED_TRACE(servedCut ? "served cut with a matching length" : "cut under its name in the cache");
        std::filesystem::remove(folder.Path("cache/v1.mp4"));
        if (!servedCut) std::ofstream(folder.Path("cache/v1.mp4"), std::ios::binary) << half;
        clipAnswer = [&](const std::string&, int attempt, httplib::Response& res) {
            if (!servedCut || attempt > 1) return false;
            res.set_content(half, "video/mp4");
            return true;
        };
        Boot(600);
        ASSERT_TRUE(RunUntil([&] { return log.Contains(Playing("v1")); }));
        EXPECT_EQ(e2e::ReadFile(folder.Path("cache/v1.mp4")), whole);
        EXPECT_EQ(log.Count(servedCut ? "GameController -> Saving video with key: v1 Failure | not a whole MP4 file"
                                      : "GameController -> Cached video with key: v1 is not a whole clip"),
                  1);
        EXPECT_EQ(log.Count("GameController -> Video with key: v1 is already cached"), 0);
    }
}

TEST_F(GameControllerClipFault, AClipThatFailsToPlayIsFetchedAfreshThenLeftOutSoPlayGoesOn) {
    UseBackend({"s1"}, {"v1"}, {{"loading_period", "600"}, {"cache_queue_size", "1"}});
    std::ofstream(folder.Path("cache/s1.mp4"), std::ios::binary) << gametest::WholeClip("from an earlier run");
    Boot(600);
    const std::string leftOut =
        "GameController -> Video with key: s1 could not be played again after a fresh download; it is left out until "
        "the game restarts";
    for (int failure = 1; failure <= 2; ++failure) {
        SCOPED_TRACE(failure);
        ASSERT_TRUE(RunUntil([&] { return Lines(Playing("s1")) == failure; }));
        PrankVideoPlayer::OnVideoFailure.Raise();
        EXPECT_FALSE(std::filesystem::exists(folder.Path("cache/s1.mp4"))) << "the broken file is gone";
        ASSERT_TRUE(RunUntil([&] { return Marks("error in") == failure; }));
        controller->Retry();
    }
    // The special no longer comes first: the regular clip plays, and play goes on.
    ASSERT_TRUE(RunUntil([&] { return log.Contains(Playing("v1")); }));
    PrankVideoPlayer::OnVideoStart.Raise();
    controller->SetNotLaughed();
    RunFor(10);
    EXPECT_EQ(Lines(Playing("s1")), 2);
    EXPECT_EQ(Lines(leftOut), 1);
    auto requested = Requested();
    EXPECT_EQ(std::count(requested.begin(), requested.end(), "s1"), 1) << "fetched afresh once";
}

// Addresses that can never give a clip are tried again after 0.5 s, 1 s, 2 s ... up to 30 s,
// each on its own, with a log line at the first failure and at each doubling of the streak.
TEST_F(GameControllerClipFault, FailingClipAddressesBackOffEachOnItsOwn) {
    UseBackend({"s404"}, {"v1"}, {{"loading_period", "600"}, {"cache_queue_size", "5"}});
    nlohmann::json specials = {{"s404", Record("s404")},
                               {"sempty", {{"uniqueKey", "sempty"}, {"url", ""}}},
                               {"sfile", {{"uniqueKey", "sfile"}, {"url", "file:///etc/hostname"}}},
                               {"sbad", {{"uniqueKey", "sbad"}, {"url", "ht!tp:// not an address"}}}};
    backend.SetQuietly(Specials(), specials);
    clipAnswer = [](const std::string& key, int, httplib::Response& res) {
        if (key != "s404") return false;
        res.status = 404;
        return true;
    };
    Boot(600);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Downloading video with key: sbad Failure"); }));
    RunFor(60);
    for (const char* key : {"s404", "sempty", "sfile", "sbad"}) {
        SCOPED_TRACE(key);
        // Tries at about 0, 0.5, 1.5, 3.5, 7.5, 15.5 and 31.5 s after the first, each taken at
        // the picker's next pass.
        int attempts = Lines(std::string("GameController -> Downloading video with key: ") + key);
        EXPECT_GE(attempts, 4);
        EXPECT_LE(attempts, 8);
        int logged = log.Count(std::string("GameController -> Downloading video with key: ") + key + " Failure");
        EXPECT_EQ(logged, attempts >= 4 && attempts < 8 ? 3 : 4) << "at failures 1, 2, 4 and 8";
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path("cache/sfile.mp4")));
}

// Many clips failing at once (a full cache disk, a broken catalogue) share the game's one
// budget for failing background fetches, so the downloads stay a few a minute in all.
TEST_F(GameControllerClipFault, ManyFailingClipsShareOneBudgetOfRetries) {
    UseBackend({"s0"}, {"v1"}, {{"loading_period", "600"}, {"cache_queue_size", "3"}});
    nlohmann::json specials = nlohmann::json::object();
    for (int i = 0; i < 30; ++i) specials["s" + std::to_string(i)] = Record("s" + std::to_string(i));
    backend.SetQuietly(Specials(), specials);
    clipAnswer = [](const std::string& key, int, httplib::Response& res) {
        if (key[0] != 's') return false;
        res.status = 500;
        return true;
    };
    Boot(600);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Downloading video with key: s0 Failure"); }));
    RunFor(60);
    auto requested = Requested();
    auto failing = std::count_if(requested.begin(), requested.end(), [](const std::string& key) { return key[0] == 's'; });
    // Eight at once, then one every three seconds.
    EXPECT_LE(failing, 8 + 62 / 3 + 1);
    EXPECT_GE(failing, 10) << "the budget refills: retries go on";
}

// A clip larger than a download may be is left out at once: fetched again it would only fill
// memory to the limit and be thrown away again.
TEST_F(GameControllerClipFault, AClipTooLargeToDownloadIsLeftOut) {
    UseBackend({"sbig"}, {"v1"}, {{"loading_period", "600"}, {"cache_queue_size", "1"}});
    clipAnswer = [](const std::string& key, int, httplib::Response& res) {
        if (key != "sbig") return false;
        res.set_content_provider(std::size_t{500} << 20, "video/mp4", [](std::size_t, std::size_t, httplib::DataSink& sink) {
            static const std::string zeros(1 << 16, '\0');
            return sink.write(zeros.data(), zeros.size());
        });
        return true;
    };
    Boot(600);
    ASSERT_TRUE(RunUntil([&] { return log.Contains(Playing("v1")); }));
    RunFor(40);
    auto requested = Requested();
    EXPECT_EQ(std::count(requested.begin(), requested.end(), "sbig"), 1);
    EXPECT_EQ(log.Count("GameController -> Video with key: sbig is left out until the game restarts: the response is "
                        "larger than"),
              1);
}

TEST_F(GameControllerClipFault, AnUnwritableCacheFolderIsSaidPlainlyAndNothingIsDownloaded) {
    UseBackend({"s1"}, {"v1", "v2"}, {{"loading_period", "600"}, {"cache_queue_size", "3"}});
    // A file where the folder should be: nothing can be written into it, even by root.
    std::filesystem::remove_all(folder.Path("cache"));
    std::ofstream(folder.Path("cache")) << "";
    Boot(600);
    ASSERT_TRUE(RunUntil([&] { return controller->ready; }));
    RunFor(30);
    EXPECT_EQ(log.Count("GameController -> The clip cache folder " + folder.Path("cache") + " cannot be written"), 1);
    EXPECT_TRUE(Requested().empty());
    EXPECT_EQ(log.Count("Downloading video with key"), 0);
}

}  // namespace
