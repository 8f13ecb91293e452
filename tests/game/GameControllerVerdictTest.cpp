// The verdict's bookkeeping: the player's counters, their leaderboard and the achievements
// their thresholds unlock, once each; none of it for local test clips.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Assets/_Content/__Scripts/Consts.h"
#include "Assets/_Content/__Scripts/FirebaseManager.h"
#include "Assets/_Content/__Scripts/GameController.h"
#include "Assets/_Content/__Scripts/PrankVideoPlayer.h"
#include "engine/gameservices/GameServices.h"
#include "engine/net/realtime/App.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Runtime.h"
#include "tests/game/GameFlow.h"
#include "tests/game/TempFolder.h"

using namespace com::Brackenlow::Snortlock;
using engine::PlayerPrefs;
using engine::gameservices::GameServices;

namespace {

// Plays one verdict per case without running a frame: the clip is put into the controller by hand,
// the verdict method is called directly, and the field, the stored preference, the leaderboard and
// the achievements are checked straight afterwards.
TEST(GameControllerVerdict, CountersLeaderboardsAndAchievementsFollowTheVerdict) {
    struct Case {
        bool laughed;
        bool testLocalVideos;
        std::int32_t before;
        std::int32_t after;
        std::vector<std::string> unlocked, locked;
    };
    // In the first case a fourth win becomes the fifth, so 4 turns into 5 and reaches the five-win
    // threshold but not the fifty-win one. The last case starts from the same 4 with local test
    // clips switched on, so the count stays at 4 and winner5times stays locked.
    const std::vector<Case> cases = {
        {false, false, 4, 5, {"winner5times"}, {"winner50times", "loser5times"}},
        // Every threshold reached and not yet unlocked is unlocked, not only the one just crossed.
        {true, false, 49, 50, {"loser5times", "loser50times"}, {"loser100times", "winner5times"}},
        {false, true, 4, 4, {}, {"winner5times"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.laughed ? "laughed" : "did not laugh") + (c.testLocalVideos ? ", local" : ""));
        // A new folder for each case gives empty databases, so an unlock or best score from one
        // case cannot satisfy the next.
        TempFolder folder;
        engine::realtime::App::SetDefaultPaths({folder.Path("no-settings.json"), folder.path.string()});
        engine::realtime::App::ResetDefaultInstance();
        ASSERT_TRUE(PlayerPrefs::Open(folder.Path("prefs.db")));
        ASSERT_TRUE(GameServices::Default().Open(folder.Path("gameservices.db")));
        {
            // No frame runs: the start-up flow and the backend client stay idle.
            engine::Runtime runtime{engine::Runtime::Options{.virtualClock = true}};
            auto* services = engine::GameObject::Create("Services");
            auto* controller = services->AddComponent<GameController>();
            services->AddComponent<FirebaseManager>();
            controller->testLocalVideos = c.testLocalVideos;
            (c.laughed ? controller->loses : controller->wins) = c.before;
            controller->currentPrank = GameController::Prank{"videos", "v1", {}, {}};
            // A verdict counts only while a clip is playing, and with no frame run nothing else
            // would set this.
            controller->currentPrankPlaying = true;
            if (c.laughed) controller->SetLaughed();
            else controller->SetNotLaughed();

            const std::string& key = c.laughed ? Consts::PLayerPrefs_Loses : Consts::PLayerPrefs_Wins;
            EXPECT_EQ(c.laughed ? controller->loses : controller->wins, c.after);
            // The starting count was set only in the field, so it doubles as the fallback: a
            // missing entry reads as 4, which fails the first case, where 5 is expected, and
            // passes the local one, where nothing should be saved.
            EXPECT_EQ(PlayerPrefs::GetInt(key, c.before), c.after);
            auto best = GameServices::Default().BestScore(c.laughed ? "losers" : "winners");
            EXPECT_EQ(best.value_or(c.before), c.after);
            for (const auto& name : c.unlocked) EXPECT_TRUE(GameServices::Default().IsUnlocked(name)) << name;
            for (const auto& name : c.locked) EXPECT_FALSE(GameServices::Default().IsUnlocked(name)) << name;
        }
        // By now the inner scope has destroyed the runtime and its components. The stores are
        // closed next, while the folder holding their files still exists.
        GameServices::Default().Close();
        PlayerPrefs::Close();
        engine::realtime::App::ResetDefaultInstance();
    }
}

using GameControllerAchievements = gametest::GameFlow;

TEST_F(GameControllerAchievements, AnAchievementIsUnlockedOnceHoweverManyVerdictsReachIt) {
    for (bool laughed : {false, true}) {
        SCOPED_TRACE(laughed ? "laughed" : "did not laugh");
        const std::string achievement = laughed ? "loser5times" : "winner5times";
        // Starting at 4, the first run's verdicts give 5 and 6 and the second run's 7 and 8. The
        // threshold is crossed once, yet all four verdicts find it reached.
        PlayerPrefs::SetInt(laughed ? Consts::PLayerPrefs_Loses : Consts::PLayerPrefs_Wins, 4);
        // Two verdicts, a new run with the records read back, two more.
        int unlocks = 0;
        for (int run = 0; run < 2; ++run) {
            // Closing and reopening the same file makes the second run rely on the unlock as it
            // was recorded on disk, not on what was held in memory.
            GameServices::Default().Close();
            ASSERT_TRUE(GameServices::Default().Open(folder.Path("gameservices.db")));
            Boot(15);
            engine::GameObject::Find("Services")->AddComponent<FirebaseManager>();
            runtime->Step(1.0 / 60);  // the controller restores its counters
            for (int verdict = 0; verdict < 2; ++verdict) {
                // Both fields are set again before each verdict, because a verdict is accepted
                // only once per started clip.
                controller->currentPrank = GameController::Prank{"videos", "v1", {}, {}};
                controller->currentPrankPlaying = true;
                if (laughed) controller->SetLaughed();
                else controller->SetNotLaughed();
            }
            unlocks += Lines("GameServices -> Achievement unlocked: " + achievement);
        }
        EXPECT_EQ(laughed ? controller->loses : controller->wins, 8);
        EXPECT_TRUE(GameServices::Default().IsUnlocked(achievement));
        EXPECT_EQ(unlocks, 1);
    }
}

using GameControllerVerdictOrder = gametest::GameFlow;

// The player's count waits on a slow disk; a kill meanwhile must not lose the verdict, so the
// verdict is stored before the count is saved.
TEST_F(GameControllerVerdictOrder, TheVerdictIsStoredBeforeThePlayersCountIsSaved) {
    UseBackend({"s1"}, {"v1"}, {{"loading_period", "600"}});
    Boot(600);
    ASSERT_TRUE(RunUntil([&] { return log.Contains(Playing("s1")); }));
    PrankVideoPlayer::OnVideoStart.Raise();
    RunFor(0.1);
    const std::string store = engine::realtime::App::DefaultInstance().GetPaths().dataFolder + "/backend-client.sqlite";
    sqlite3* prefs = nullptr;
    ASSERT_EQ(sqlite3_open(folder.Path("prefs.db").c_str(), &prefs), SQLITE_OK);
    // The exclusive transaction on a second connection stands in for the slow disk: a write to the
    // preferences from the game's own connection cannot go through until it ends.
    ASSERT_EQ(sqlite3_exec(prefs, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // While the count's save waits on the lock, is the verdict already in the store?
    std::atomic<bool> storedMeanwhile{false};
    // The watcher needs its own thread because the verdict call below may block on the lock, and
    // it is the watcher that releases it.
    std::thread watcher([&] {
        sqlite3* client = nullptr;
        sqlite3_open_v2(store.c_str(), &client, SQLITE_OPEN_READONLY, nullptr);
        // Polls at most 50 times, 20 ms apart, so the lock is held for about a second if no row
        // turns up and is released sooner if one does.
        for (int i = 0; i < 50 && !storedMeanwhile; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // The callback runs only for a returned row, so an empty table or a failed query
            // leaves the flag false.
            sqlite3_exec(client, "SELECT 1 FROM pending_transactions", [](void* seen, int, char**, char**) {
                static_cast<std::atomic<bool>*>(seen)->store(true);
                return 0;
            }, &storedMeanwhile, nullptr);
        }
        sqlite3_close(client);
        // Committing only after the polling ends means a true flag was set while the count could
        // not yet be saved.
        sqlite3_exec(prefs, "COMMIT", nullptr, nullptr, nullptr);
    });
    controller->SetNotLaughed();
    // The watcher still uses the prefs connection for its commit, so it must finish before that
    // connection is closed.
    watcher.join();
    sqlite3_close(prefs);
    EXPECT_TRUE(storedMeanwhile);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Consts::PLayerPrefs_Wins), 1);
}

}  // namespace
