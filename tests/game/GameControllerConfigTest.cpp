// The controller's reading of the remote config: absolute values, parsed sequences and
// stored sequence positions that no longer fit reset to the start.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Assets/_Content/__Scripts/Consts.h"
#include "Assets/_Content/__Scripts/GameController.h"
#include "engine/net/realtime/App.h"
#include "engine/net/realtime/RemoteConfig.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Runtime.h"
#include "tests/game/TempFolder.h"

using namespace com::Brackenlow::Snortlock;
using engine::PlayerPrefs;
using engine::realtime::RemoteConfig;

namespace {

struct Config {
    std::int64_t loadingPeriod;
    std::string sequenceAd;
    std::string sequenceRate;
    std::int64_t cacheQueueSize;
};

class GameControllerConfig : public ::testing::Test {
protected:
    TempFolder folder;
    engine::Runtime runtime{engine::Runtime::Options{.virtualClock = true}};
    GameController* controller = nullptr;

    void SetUp() override {
        engine::realtime::App::SetDefaultPaths({folder.Path("no-settings.json"), folder.path.string()});
        ASSERT_TRUE(PlayerPrefs::Open(folder.Path("prefs.db")));
        // No frame runs: the controller's start-up flow stays out of these tests.
        controller = engine::GameObject::Create("GameController")->AddComponent<GameController>();
    }
    void TearDown() override {
        PlayerPrefs::Close();
        engine::realtime::App::ResetDefaultInstance();
    }

    void Fetch(const Config& config) {
        RemoteConfig::DefaultInstance().SetDefaultsAsync({{"loading_period", config.loadingPeriod},
                                                          {"sequence_ad", config.sequenceAd},
                                                          {"sequence_rate", config.sequenceRate},
                                                          {"cache_queue_size", config.cacheQueueSize}});
        controller->FetchConfigs();
    }
};

TEST_F(GameControllerConfig, ValuesAreReadAbsoluteAndPositionsBeyondTheSequenceRestart) {
    struct Case {
        Config config;
        std::int32_t storedAdIndex, storedRateIndex;
        std::int32_t loadingPeriod, cacheQueueSize;
        std::vector<std::int32_t> adSequence, rateSequence;
        std::int32_t adIndex, rateIndex;
        bool adIndexStored, rateIndexStored;
    };
    const std::vector<Case> cases = {
        // -20 is read as 20; index 4 does not fit a 3-entry sequence and restarts, stored.
        {{-20, "1,2,3", "13,17,19,23,29", -3}, 4, 4, 20, 3, {1, 2, 3}, {13, 17, 19, 23, 29}, 0, 4, true, false},
        // The last position of a sequence still fits.
        {{15, "7,2,3", "5, 6", 0}, 2, 1, 15, 0, {7, 2, 3}, {5, 6}, 2, 1, false, false},
        // Entries that are not whole numbers are left out before the position is checked; a
        // sequence left without any keeps the last good one, here the case before's.
        {{0, "4,x,5", "oops", 2}, 2, 1, 0, 2, {4, 5}, {5, 6}, 0, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config.sequenceAd + " / " + c.config.sequenceRate);
        PlayerPrefs::DeleteAll();
        controller->adSequenceIndex = c.storedAdIndex;
        controller->rateSequenceIndex = c.storedRateIndex;
        Fetch(c.config);
        EXPECT_EQ(controller->loadingPeriod, c.loadingPeriod);
        EXPECT_EQ(controller->cacheQueueSize, c.cacheQueueSize);
        EXPECT_EQ(controller->sequenceAd, c.config.sequenceAd);
        EXPECT_EQ(controller->adSequence, c.adSequence);
        EXPECT_EQ(controller->rateSequence, c.rateSequence);
        EXPECT_EQ(controller->adSequenceIndex, c.adIndex);
        EXPECT_EQ(controller->rateSequenceIndex, c.rateIndex);
        EXPECT_EQ(PlayerPrefs::HasKey(Consts::PLayerPrefs_AdSequenceIndex), c.adIndexStored);
        EXPECT_EQ(PlayerPrefs::HasKey(Consts::PLayerPrefs_RateSequenceIndex), c.rateIndexStored);
        if (c.adIndexStored) {
            EXPECT_EQ(PlayerPrefs::GetInt(Consts::PLayerPrefs_AdSequenceIndex, -1), 0);
        }
    }
}

TEST_F(GameControllerConfig, ASequenceWithoutAWholeNumberKeepsTheDefaultAndTheGatesWork) {
    for (const char* broken : {"", " ", ",,", "a,b", "7.5"}) {
        SCOPED_TRACE(std::string("'") + broken + "'");
        controller->adSequence.clear();
        controller->adSequenceIndex = 2;
        controller->pranksShownAdWatcher = 100;
        controller->pranksShownRateWatcher = 100;
        Fetch({15, broken, broken, 3});
        EXPECT_EQ(controller->adSequence, (std::vector<std::int32_t>{7, 2, 3, 5, 3}));
        EXPECT_EQ(controller->rateSequence, (std::vector<std::int32_t>{13, 17, 19, 23, 29}));
        EXPECT_EQ(controller->adSequenceIndex, 2);
        // Both gates are due; with no prompt or ad in this scene play just goes on.
        controller->NextPrank(false);
    }
}

TEST_F(GameControllerConfig, ASecondPassLeavesTheSecondPassValues) {
    Fetch({30, "7,2,3,5,3", "13,17", 5});
    controller->adSequenceIndex = 4;
    Fetch({-8, "2,2", "1,1,1", 1});
    EXPECT_EQ(controller->loadingPeriod, 8);
    EXPECT_EQ(controller->cacheQueueSize, 1);
    EXPECT_EQ(controller->adSequence, (std::vector<std::int32_t>{2, 2}));
    EXPECT_EQ(controller->rateSequence, (std::vector<std::int32_t>{1, 1, 1}));
    EXPECT_EQ(controller->adSequenceIndex, 0);
    EXPECT_EQ(PlayerPrefs::GetInt(Consts::PLayerPrefs_AdSequenceIndex, -1), 0);
}

}  // namespace
