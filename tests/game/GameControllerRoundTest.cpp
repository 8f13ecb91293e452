// One round of the challenge against a scripted backend: the reachability probe before a clip,
// the stats screen after the verdict with the player's own verdict counted, the shared tally.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/GameFlow.h"

using namespace com::Brackenlow::Snortlock;

namespace {

int Tally(const nlohmann::json& tallies, const char* name) {
    return tallies.is_object() ? tallies.value(name, 0) : 0;
}

using GameControllerRound = gametest::GameFlow;

TEST_F(GameControllerRound, AFailedProbeLeavesTheReadyClipsForTheRetry) {
    nettest::ScriptedServer gone;  // a server that has gone away: connections are refused
    gone.Start();
    gone.Stop();
    UseBackend({"s1"}, {"v1", "v2"}, {{"loading_period", "600"}, {"cache_queue_size", "2"}});
    Boot(600);
    controller->probeUrl = gone.Url() + "/";
    ASSERT_TRUE(RunUntil([&] { return Marks("error in") == 1; }));
    EXPECT_EQ(controller->currentErrorType, GameController::ErrorType::Connection);

    ASSERT_TRUE(RunUntil([&] { return controller->cachedPranks.size() == 2; }));
    const auto readyClips = controller->cachedPranks;
    controller->Retry();
    ASSERT_TRUE(RunUntil([&] { return Marks("error in") == 2; }));
    EXPECT_EQ(controller->currentErrorType, GameController::ErrorType::Connection);
    EXPECT_EQ(Keys(controller->cachedPranks), Keys(readyClips));
    EXPECT_FALSE(controller->currentPrank);
    EXPECT_EQ(log.Count("Playing Video"), 0);

    controller->probeUrl.clear();  // the backend's own address answers
    controller->Retry();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Playing Video"); }));
    EXPECT_EQ(Lines(Playing(readyClips[0].video)), 1);
    ASSERT_TRUE(controller->currentPrank);
    EXPECT_EQ(*controller->currentPrank, readyClips[0]);
    ASSERT_FALSE(controller->cachedPranks.empty());
    EXPECT_EQ(controller->cachedPranks.front(), readyClips[1]);
    EXPECT_EQ(Marks("error out"), 2);
    EXPECT_EQ(Marks("error in"), 2);
}

TEST_F(GameControllerRound, TheStatsScreenCountsThePlayersOwnVerdictThenTheSharedTallyGrows) {
    struct Case {
        const char* name;
        nlohmann::json tallies;  // on the server before the round
        bool laughed;
        std::vector<std::string> shown;  // laughers, not laughers, their percentages
        int laughers, notLaughers;      // on the server after the round
    };
    const nlohmann::json tenThirty = {{"laughers", 10}, {"notLaughers", 30}};
    const std::vector<Case> cases = {
        {"10/30, did not laugh", tenThirty, false, {"10", "31", "24%", "76%"}, 10, 31},
        {"10/30, laughed", tenThirty, true, {"11", "30", "27%", "73%"}, 11, 30},
        {"no tallies, laughed", nullptr, true, {"1", "0", "100%", "0%"}, 1, 0},
    };
    UseBackend({"s1"}, {"v1"}, {{"loading_period", "600"}, {"cache_queue_size", "2"}});
    const std::string tallyPath = "votes/" + nettest::kSpecials + "/s1";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::PlayerPrefs::DeleteAll();
        backend.SetQuietly(tallyPath, c.tallies);
        Boot(600);
        ASSERT_TRUE(RunUntil([&] { return log.Contains(Playing("s1")); }));
        PrankVideoPlayer::OnVideoStart.Raise();
        auto* firebase = FirebaseManager::Instance();
        ASSERT_TRUE(RunUntil([&] { 
            return firebase->GetVote(nettest::kSpecials, "s1").notLaughers == Tally(c.tallies, "notLaughers");
        }));

        if (c.laughed) controller->SetLaughed();
        else controller->SetNotLaughed();
        ASSERT_TRUE(RunUntil([&] { return Marks("stats in") == 1; }));
        RunFor(3);  // the counters and bars run out
        EXPECT_EQ((std::vector<std::string>{statsScreen->textLaughers->text, statsScreen->textNotLaughers->text,
                                            statsScreen->textLaughersPercent->text,
                                            statsScreen->textNotLaughersPercent->text}),
                  c.shown);
        ASSERT_TRUE(RunUntil([&] {
            auto tally = backend.Get(tallyPath);
            return Tally(tally, "laughers") == c.laughers && Tally(tally, "notLaughers") == c.notLaughers;
        }));

        // The next button leads on to the next ready clip.
        statsScreen->NextPrank();
        ASSERT_TRUE(RunUntil([&] { return log.Contains(Playing("v1")); }));
    }
}

// A tap on a verdict button counts only for a clip the player has seen start, and only once:
// not while the clip is still opening, nor after it failed, nor a second time.
TEST_F(GameControllerRound, AVerdictCountsOnlyForAClipThatHasStartedAndOnlyOnce) {
    UseBackend({"s1"}, {"v1"}, {{"loading_period", "600"}, {"cache_queue_size", "2"}});
    Boot(600);
    ASSERT_TRUE(RunUntil([&] { return log.Contains(Playing("s1")); }));
    controller->SetNotLaughed();  // still opening
    RunFor(1);
    EXPECT_EQ(controller->wins, 0);
    EXPECT_EQ(Marks("stats in"), 0);

    PrankVideoPlayer::OnVideoFailure.Raise();
    controller->SetLaughed();  // under the error panel
    RunFor(1);
    EXPECT_EQ(controller->loses, 0);
    EXPECT_EQ(Marks("stats in"), 0);

    controller->Retry();
    ASSERT_TRUE(RunUntil([&] { return log.Count("Playing Video") == 2; }));
    PrankVideoPlayer::OnVideoStart.Raise();
    controller->SetNotLaughed();
    controller->SetNotLaughed();
    ASSERT_TRUE(RunUntil([&] { return Marks("stats in") == 1; }));
    RunFor(1);
    EXPECT_EQ(controller->wins, 1);
    EXPECT_EQ(controller->loses, 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Consts::PLayerPrefs_Wins, 0), 1);
    EXPECT_EQ(Marks("stats in"), 1);
}

}  // namespace
