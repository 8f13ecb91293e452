/*
 * Drives the kit's interstitial, rewarded and banner managers end to end: each loads through
 * HouseAdSource from a server process, shows its ad, and is tapped and closed through the UI. A
 * test reads the result from three places: the managers' static events, the captured log, and the
 * events the server has recorded. The setup order matters, since creatives must be on disk before
 * the server is used, the server must run before its URL can be given to the ad source, and the
 * agent needs a frame before a manager loads.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "BackendProcess.h"
#include "engine/ads/AdNetwork.h"
#include "engine/ads/HouseAdSource.h"
#include "engine/media/MediaTypes.h"
#include "kit/Ad Management/Scripts/AdMobBannerManager.h"
#include "kit/Ad Management/Scripts/AdMobInterstitialManager.h"
#include "kit/Ad Management/Scripts/AdMobRewardedAdManager.h"
#include "tests/ads/AdsFixture.h"

using namespace engine;
using snortlock::backend::Json;
using snortlock::backend::testing::BackendProcess;
using snortlock::backend::testing::TempDir;
using Tessarin::AdManagement::AdMobBannerManager;
using Tessarin::AdManagement::AdMobInterstitialManager;
using Tessarin::AdManagement::AdMobRewardedAdManager;
using Tessarin::AdManagement::AdsAgent;
using Mode = AdsAgent::AdMobMode;

namespace fs = std::filesystem;

namespace {

// Unit given to the manager in Interstitial() and to the command in SetOutcome(). The two must
// match, or a chosen outcome would apply to a unit that no manager asks for.
const std::string kProduction = "ca-app-pub-1111111111111111/5555555555";

// The house-ad creatives of the sample content, which the build makes.
fs::path SampleCreatives() {
    // Without the environment variable the path is relative to the working directory of the test
    // process.
    const char* assets = std::getenv("SNORTLOCK_ASSETS_DIR");
    return fs::path(assets ? assets : "assets") / "generated/backend/ads";
}

// The ad managers against the real server on a loopback port, creatives over real HTTP.
class AdsServerTest : public ads_test::AdsFixture {
protected:
    AdsServerTest() {
        // The parent folder is made first because a recursive fs::copy creates the target
        // directory itself but not its missing parents.
        fs::create_directories(serverData.Path() / "files");
        fs::copy(SampleCreatives(), serverData.Path() / "files" / "ads", fs::copy_options::recursive);
        server = std::make_unique<BackendProcess>(serverData.Path());
        // Replaces the scripted source that the base fixture's constructor has just installed, so
        // from here loads go over HTTP.
        ads::AdNetwork::SetSource(std::make_shared<ads::HouseAdSource>(server->Url()));
        MediaOptions::Defaults().audioOutput = "null";
        // The order of the ids is relied on by the destructor: ids[0] is the closed event, ids[1]
        // the failed-to-show event.
        ids = {AdMobInterstitialManager::OnInterstitialClosed.Subscribe([this] { ++closed; }),
               AdMobInterstitialManager::OnInterstitialFailedToShow.Subscribe([this] { ++failedToShow; })};
    }
    ~AdsServerTest() override {
        // The log belongs to the base class, which is destroyed after this body, so its lines can
        // still be read here.
        if (HasFailure())
            for (const auto& line : log.Lines()) std::cerr << "log: " << line.text << "\n";
        // These events are static and outlive the test, while the handlers capture this. They must
        // be gone before the counters are.
        AdMobInterstitialManager::OnInterstitialClosed.Unsubscribe(ids[0]);
        AdMobInterstitialManager::OnInterstitialFailedToShow.Unsubscribe(ids[1]);
        server->Stop(SIGKILL);
    }
    // The agent is created before the manager, and the unit id is set before the first frame runs,
    // so the manager's first load already uses the right mode and unit.
    AdMobInterstitialManager* Interstitial(Mode mode) {
        Agent(mode);
        auto* manager = GameObject::Create("Interstitial")->AddComponent<AdMobInterstitialManager>();
        manager->unitIdAndroid = kProduction;
        Frames(1);  // the agent has started (and given consent) before anything asks for an ad
        return manager;
    }
    // Runs a separate command on the data directory of the running server. A failed ASSERT_EQ
    // returns from this helper alone; the calling test carries on, marked as failed.
    void SetOutcome(const std::string& outcome) {
        auto [status, out] = BackendProcess::Run({"ads-outcome", "--data", serverData.Path().string(), "--unit", kProduction, outcome});
        ASSERT_EQ(status, 0) << out;
    }
    // Fetches the list anew on each call, so polling it with RunUntil sees events as the server
    // records them.
    std::vector<std::string> EventNames() {
        std::vector<std::string> names;
        for (const auto& e : Events()) names.push_back(e["name"]);
        return names;
    }
    Json Events() { return Json::parse(server->Client()->Get("/admin/events", server->AdminHeaders())->body); }
    // The manager's own load has come in. Asking IsInterstitialReady each frame instead would start
    // a load per frame; one finishing after the show replaces the spent ad before its closed or
    // failed event is delivered, and a destroyed ad raises nothing.
    static bool Loaded(const auto& ad) { return ad && ad->CanShowAd(); }
    // Waits for the close button, as a player would, and presses it.
    bool CloseWhenAllowed() { return RunUntil([this] { return Press("adCloseButton"); }); }

    // Declared before server, so destroyed after it: the process handle goes first, then the
    // directory the process works in.
    TempDir serverData;
    std::unique_ptr<BackendProcess> server;
    int closed = 0;
    int failedToShow = 0;
    std::vector<StaticEvent<>::Id> ids;
};

TEST_F(AdsServerTest, AnInterstitialOfTheSampleUnitShowsIsClickedClosesAndIsCounted) {
    auto* manager = Interstitial(Mode::Test);
    ASSERT_TRUE(RunUntil([&] { return Loaded(manager->interstitial); }));
    ASSERT_TRUE(manager->ShowInterstitial());
    // Waiting for the impression before tapping fixes the order of the two events, which is
    // compared below.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Interstitial ad recorded an impression."); }));
    ASSERT_TRUE(Press("AdCreative"));
    ASSERT_TRUE(CloseWhenAllowed());
    ASSERT_TRUE(RunUntil([&] { return closed == 1; }));
    EXPECT_TRUE(log.Contains("Interstitial ad was clicked."));
    // Reports reach the server over HTTP, so the local click and close prove nothing yet about its
    // record. Polling waits for both events.
    ASSERT_TRUE(RunUntil([&] { return EventNames().size() == 2; }));
    Json events = Events();
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"ad_impression", "ad_click"}));
    EXPECT_EQ(events[0]["params"]["unit"], AdMobInterstitialManager::unitIdAndroidTest);
    EXPECT_EQ(events[0]["params"]["consent"], 1) << "the agent gave consent, and it travelled with the request";
    EXPECT_EQ(failedToShow, 0);
}

TEST_F(AdsServerTest, EachOutcomeTheServerIsToldToGiveReachesTheManager) {
    struct Case {
        const char* outcome;
        const char* log;
    } cases[] = {{"no-fill", "Interstitial ad failed to load an ad with error : No fill (code 3)"},
                 {"error", "Interstitial ad failed to load an ad with error : HTTP 503"},
                 {"fill", "Interstitial ad loaded"}};
    // Release mode makes the manager ask with kProduction, the unit that SetOutcome changes. In
    // test mode it asks with its own test unit.
    auto* manager = Interstitial(Mode::Release);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        SetOutcome(c.outcome);
        // Drops the lines of earlier rounds, so a match can come only from what is logged from
        // here on.
        log.Clear();
        // Called once for the load it starts; the answer itself is not needed.
        manager->IsInterstitialReady();
        EXPECT_TRUE(RunUntil([&] { return log.Contains(c.log); }));
    }
}

TEST_F(AdsServerTest, ACreativeThatCannotPlayFailsToShowWithoutAClose) {
    // Set before the manager exists, so its very first load already gets the broken creative. The
    // load still succeeds, and the fault appears only when the ad is shown.
    SetOutcome("broken");
    auto* manager = Interstitial(Mode::Release);
    ASSERT_TRUE(RunUntil([&] { return Loaded(manager->interstitial); }));
    ASSERT_TRUE(manager->ShowInterstitial());
    ASSERT_TRUE(RunUntil([&] { return failedToShow == 1; }));
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(log.Contains("Interstitial ad failed to open full screen content with error: The creative could not be played"));
    EXPECT_FALSE(GameObject::Find("AdOverlay"));
}

TEST_F(AdsServerTest, ARewardedVideoPlaysPaysAndRewardsTheWatcher) {
    Agent(Mode::Test);
    auto* manager = GameObject::Create("Rewarded")->AddComponent<AdMobRewardedAdManager>();
    int rewarded = 0;
    // The handler holds a reference to a local counter, so it has to be unsubscribed before the
    // test returns.
    auto id = AdMobRewardedAdManager::OnAdMobRewardedAdRewarded.Subscribe([&rewarded] { ++rewarded; });
    ASSERT_TRUE(RunUntil([&] { return Loaded(manager->rewardedAd); }));
    ASSERT_TRUE(manager->ShowRewardedAd());
    // The reward is awaited while the ad is still open; the close button is pressed only
    // afterwards.
    ASSERT_TRUE(RunUntil([&] { return rewarded == 1; }));
    EXPECT_TRUE(log.Contains("RewardedAd ad paid 25000 USD."));
    ASSERT_TRUE(CloseWhenAllowed());
    EXPECT_TRUE(RunUntil([&] { return log.Contains("RewardedAd ad full screen content closed."); }));
    EXPECT_TRUE(log.Contains("User rewarded: coins | 1"));
    AdMobRewardedAdManager::OnAdMobRewardedAdRewarded.Unsubscribe(id);
}

TEST_F(AdsServerTest, ABannerLoadsAndItsImpressionIsCounted) {
    Agent(Mode::Test);
    auto* manager = GameObject::Create("Banner")->AddComponent<AdMobBannerManager>();
    // Asking for readiness starts a new view each time, so the test waits on the load itself.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Banner view loaded an ad with response: { network: house"); }));
    EXPECT_TRUE(manager->IsBannerReady());
    // Compares the whole list, so an additional event of another kind would not pass as a counted
    // impression.
    EXPECT_TRUE(RunUntil([&] { return EventNames() == std::vector<std::string>{"ad_impression"}; }));
    EXPECT_EQ(Events()[0]["params"]["format"], "banner");
}

}  // namespace
