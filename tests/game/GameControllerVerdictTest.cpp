// The verdict's bookkeeping: the player's counters, their leaderboard and the achievements
// their thresholds unlock, once each; none of it for local test clips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Assets/_Content/__Scripts/Consts.h"
#include "Assets/_Content/__Scripts/FirebaseManager.h"
#include "Assets/_Content/__Scripts/GameController.h"
#include "engine/gameservices/GameServices.h"
#include "engine/net/backend/App.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Runtime.h"
#include "tests/game/GameFlow.h"
#include "tests/game/TempFolder.h"

using namespace com::Brackenlow::Snortlock;
using engine::PlayerPrefs;
using engine::gameservices::GameServices;

namespace {

// Each case seeds one counter, gives a single verdict and reads the result back from three places:
// the controller's field, PlayerPrefs and the leaderboard. Not laughing counts as a win and
// laughing as a loss, so `laughed` picks the counter, the key and the board alike.
TEST(GameControllerVerdict, CountersLeaderboardsAndAchievementsFollowTheVerdict) {
    struct Case {
        bool laughed;
        bool testLocalVideos;
        std::int32_t before;
        std::int32_t after;
        std::vector<std::string> unlocked, locked;
    };
    // In the first case wins go from 4 to 5, which reaches the threshold of 5. The one at 50 is
    // still out of reach, and the loser achievements follow the other counter, which this verdict
    // leaves alone.
    const std::vector<Case> cases = {
        {false, false, 4, 5, {"winner5times"}, {"winner50times", "loser5times"}},
        // Every threshold reached and not yet unlocked is unlocked, not only the one just crossed.
        {true, false, 49, 50, {"loser5times", "loser50times"}, {"loser100times", "winner5times"}},
        {false, true, 4, 4, {}, {"winner5times"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.laughed ? "laughed" : "did not laugh") + (c.testLocalVideos ? ", local" : ""));
        // A fresh folder per case keeps the records apart: the second case expects winner5times to
        // be locked, although the first one unlocked it.
        TempFolder folder;
        engine::backend::App::SetDefaultPaths({folder.Path("no-settings.json"), folder.path.string()});
        engine::backend::App::ResetDefaultInstance();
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
            // A verdict counts only for a clip that is playing. With no frames run nothing would
            // start one, so both fields are set by hand.
            controller->currentPrank = GameController::Prank{"videos", "v1", {}, {}};
            controller->currentPrankPlaying = true;
            if (c.laughed) controller->SetLaughed();
            else controller->SetNotLaughed();

            const std::string& key = c.laughed ? Consts::PLayerPrefs_Loses : Consts::PLayerPrefs_Wins;
            EXPECT_EQ(c.laughed ? controller->loses : controller->wins, c.after);
            // The fallback is the old count, so a key that was not written reads as `before`. That
            // fails the counting cases (4 is not 5) but suits the local one, where 4 has to stay
            // 4. The leaderboard check below works the same way.
            EXPECT_EQ(PlayerPrefs::GetInt(key, c.before), c.after);
            auto best = GameServices::Default().BestScore(c.laughed ? "losers" : "winners");
            EXPECT_EQ(best.value_or(c.before), c.after);
            for (const auto& name : c.unlocked) EXPECT_TRUE(GameServices::Default().IsUnlocked(name)) << name;
            for (const auto& name : c.locked) EXPECT_FALSE(GameServices::Default().IsUnlocked(name)) << name;
        }
        // The inner block has already destroyed the runtime, so the stores close after their user
        // is gone, and the folder with their files goes last.
        GameServices::Default().Close();
        PlayerPrefs::Close();
        engine::backend::App::ResetDefaultInstance();
    }
}

using GameControllerAchievements = gametest::GameFlow;

// The stored count starts at 4 and goes to 5 and 6 in the first run, then 7 and 8 in the second.
// All four verdicts are at or past the threshold, yet only the first may log an unlock.
TEST_F(GameControllerAchievements, AnAchievementIsUnlockedOnceHoweverManyVerdictsReachIt) {
    for (bool laughed : {false, true}) {
        SCOPED_TRACE(laughed ? "laughed" : "did not laugh");
        const std::string achievement = laughed ? "loser5times" : "winner5times";
        PlayerPrefs::SetInt(laughed ? Consts::PLayerPrefs_Loses : Consts::PLayerPrefs_Wins, 4);
        // Two verdicts, a new run with the records read back, two more.
        int unlocks = 0;
        for (int run = 0; run < 2; ++run) {
            // Reopening the same file makes the second run rely on what the first one recorded on
            // disk.
            GameServices::Default().Close();
            ASSERT_TRUE(GameServices::Default().Open(folder.Path("gameservices.db")));
            Boot(15);
            // UseBackend was not called, so Boot leaves this component out; it has to be added
            // before the first frame.
            engine::GameObject::Find("Services")->AddComponent<FirebaseManager>();
            runtime->Step(1.0 / 60);  // the controller restores its counters
            for (int verdict = 0; verdict < 2; ++verdict) {
                // The clip is set up again for each verdict, because one clip takes only one.
                controller->currentPrank = GameController::Prank{"videos", "v1", {}, {}};
                controller->currentPrankPlaying = true;
                if (laughed) controller->SetLaughed();
                else controller->SetNotLaughed();
            }
            // Boot clears the log, so a run's unlocks have to be added up before the next run
            // begins.
            unlocks += Lines("GameServices -> Achievement unlocked: " + achievement);
        }
        // 4 plus two runs of two verdicts; the sum comes out only if the second run resumed from
        // 6.
        EXPECT_EQ(laughed ? controller->loses : controller->wins, 8);
        EXPECT_TRUE(GameServices::Default().IsUnlocked(achievement));
        EXPECT_EQ(unlocks, 1);
    }
}

}  // namespace
