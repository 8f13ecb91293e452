/*
 * Checks the rewarded ad manager: a reward is announced before the close, a failed show is
 * announced alone, and loads arriving at awkward moments lose neither. The fixture subscribes to
 * the three static events and appends a word for each to one string, so a single comparison covers
 * which events came, how often and in what order. The later tests add a subscriber that asks about
 * readiness on the agent's heartbeat and shows or hides its target objects accordingly, which puts
 * the manager under constant questioning.
 */
#include "kit/Ad Management/Scripts/AdMobRewardedAdManager.h"

#include <gtest/gtest.h>

#include "kit/Ad Management/Scripts/AdsAgentSubscriber.h"
#include "tests/ads/AdsFixture.h"

using namespace engine;
using Tessarin::AdManagement::AdMobRewardedAdManager;
using Tessarin::AdManagement::AdsAgent;
using Tessarin::AdManagement::AdsAgentSubscriber;
using Mode = AdsAgent::AdMobMode;

namespace {

class RewardedTest : public ads_test::AdsFixture {
protected:
    RewardedTest() {
        // The order here is the order of the indices in the destructor: rewarded, closed, failed.
        ids = {AdMobRewardedAdManager::OnAdMobRewardedAdRewarded.Subscribe([this] { raised += "rewarded "; }),
               AdMobRewardedAdManager::OnAdMobRewardedAdClosed.Subscribe([this] { raised += "closed "; }),
               AdMobRewardedAdManager::OnAdMobRewardedAdFailedToShow.Subscribe([this] { raised += "failed "; })};
    }
    // The handlers capture this fixture and the events are static, so they must be removed before
    // the string they append to is gone.
    ~RewardedTest() override {
        AdMobRewardedAdManager::OnAdMobRewardedAdRewarded.Unsubscribe(ids[0]);
        AdMobRewardedAdManager::OnAdMobRewardedAdClosed.Unsubscribe(ids[1]);
        AdMobRewardedAdManager::OnAdMobRewardedAdFailedToShow.Unsubscribe(ids[2]);
    }
    AdMobRewardedAdManager* Manager(Mode mode = Mode::Test) {
        Agent(mode);
        auto* manager = GameObject::Create("Rewarded")->AddComponent<AdMobRewardedAdManager>();
        manager->unitIdAndroid = "ca-app-pub-1111111111111111/3333333333";
        return manager;
    }
    std::string raised;
    std::vector<StaticEvent<>::Id> ids;
};

TEST_F(RewardedTest, AnAdWatchedThroughPaysThenClosesBothAnnouncedInOneUpdateInThatOrder) {
    auto* manager = Manager();
    Frames(2);
    ASSERT_EQ(source->slots.size(), 1u);
    // In Test mode the sample unit is requested, although the manager was given a unit of its own.
    EXPECT_EQ(source->slots[0].unitId, "ca-app-pub-3940256099942544/5224354917");
    EXPECT_EQ(source->slots[0].request.keywords, std::set<std::string>{"RewardedAd_Snortlock_LinuxPlayer"});
    ASSERT_TRUE(manager->ShowRewardedAd());
    Frames(3 * 60 + 2);
    EXPECT_TRUE(log.Contains("RewardedAd ad full screen content opened."));
    EXPECT_TRUE(log.Contains("RewardedAd ad paid 12000 USD."));
    EXPECT_TRUE(log.Contains("User rewarded: coins | 1"));
    EXPECT_EQ(raised, "rewarded ") << "the paid report comes with the impression";
    ASSERT_TRUE(Press("adCloseButton"));
    Frames(2);
    EXPECT_EQ(raised, "rewarded closed ");
    EXPECT_EQ(source->slots.size(), 2u);
}

TEST_F(RewardedTest, PaidAndClosedInOneFrameAreAnnouncedRewardedFirst) {
    auto* manager = Manager();
    Frames(2);
    // Events raised directly on this ad reach the manager with no frame between them, which the
    // close button's delay would not allow.
    auto ad = manager->rewardedAd;
    ASSERT_TRUE(manager->ShowRewardedAd());
    // The ad opens (and pays) and is then closed before the manager updates again.
    ad->OnAdPaid.Raise({25000, "USD"});
    ad->OnAdFullScreenContentClosed.Raise();
    // A single update finds both reports waiting and has to raise the reward first; a listener
    // that resumes play on the close would otherwise do so before the reward is granted.
    Frames(1);
    EXPECT_EQ(raised, "rewarded closed ");
}

TEST_F(RewardedTest, AFailureToShowIsAnnouncedAndLoadsAgain) {
    auto* manager = Manager();
    Frames(2);
    ASSERT_TRUE(manager->ShowRewardedAd());
    manager->rewardedAd->ReportFailedToShow({ads::AdError::Internal, "gone"});
    Frames(2);
    // The whole string is compared, so a reward or a close beside the failure would fail the test
    // too.
    EXPECT_EQ(raised, "failed ");
    EXPECT_TRUE(log.Contains("RewardedAd ad failed to open full screen content with error: gone (code 0) "));
    EXPECT_EQ(source->slots.size(), 2u);
}

TEST_F(RewardedTest, AnInactiveManagerShowsNothing) {
    auto* manager = Manager();
    Frames(2);
    manager->Activate(false);
    EXPECT_FALSE(manager->ShowRewardedAd());
    // Frames run after the refusal to show that no overlay turns up late either.
    Frames(2);
    EXPECT_FALSE(GameObject::Find("AdOverlay"));
}

TEST_F(RewardedTest, TheSubscriberShowsItsTargetsOnlyWhileAnAdIsReadyAskingEveryFrameUntilThen) {
    source->hold = true;
    GameObject* button = GameObject::Create("WatchForReward");
    auto* subscriber = GameObject::Create("Subscriber")->AddComponent<AdsAgentSubscriber>();
    subscriber->targets = {button};
    Manager();
    Frames(5);
    EXPECT_FALSE(button->activeSelf());
    // The count so far is taken as a base, so only the five frames that follow are measured. While
    // loads are held open, each question from the subscriber sends one more request.
    std::size_t asked = source->slots.size();
    Frames(5);
    EXPECT_EQ(source->slots.size(), asked + 5) << "one load request per heartbeat";
    // Lifted before the release so that requests made by later heartbeats are answered as well.
    source->hold = false;
    source->Release();
    Frames(2);
    EXPECT_TRUE(button->activeSelf());
}

// A subscriber asks every frame; without fill that is no longer a request every frame.
TEST_F(RewardedTest, ASubscriberAskingEveryFrameWithoutFillAsksTheNetworkLessAndLessOften) {
    source->queued.assign(100, ads::AdError{ads::AdError::NoFill, "No fill"});
    GameObject* button = GameObject::Create("WatchForReward");
    GameObject::Create("Subscriber")->AddComponent<AdsAgentSubscriber>()->targets = {button};
    Manager();
    // Over ten seconds requests fall at about 0, 0.5, 1.5, 3.5 and 7.5 seconds, five in all; the
    // bounds allow one either way.
    Frames(10 * 60);
    EXPECT_FALSE(button->activeSelf());
    EXPECT_GE(source->slots.size(), 4u);
    EXPECT_LE(source->slots.size(), 6u) << "0.5 + 1 + 2 + 4 seconds of waits";
    EXPECT_LE(log.Count("RewardedAd ad failed to load an ad with error : No fill (code 3)"), 4);
    source->queued.clear();
    // The next try is due about 15.5 seconds after the start. These nine seconds reach 19, so it
    // falls inside them and, with the queue empty, is filled.
    Frames(9 * 60);
    EXPECT_TRUE(button->activeSelf()) << "a fill ends the wait";
}

// A load answered in the same moment the ad closes must not drop the close play waits for.
TEST_F(RewardedTest, ALoadThatCompletesJustBeforeTheCloseIsDeliveredLeavesTheClose) {
    source->hold = true;
    auto* manager = Manager();
    Frames(1);
    EXPECT_FALSE(manager->IsRewardedAdReady());  // a second load, still under way
    // Answers the older load only; the newer one is kept for the moment of the close.
    source->Release(1);
    Frames(2);
    ASSERT_TRUE(manager->ShowRewardedAd());
    Frames(3 * 60 + 2);
    // Released directly before the press, with no frame between, so that both are delivered at the
    // start of the same frame.
    source->Release();
    ASSERT_TRUE(Press("adCloseButton"));
    Frames(2);
    EXPECT_EQ(raised, "rewarded closed ");
}

TEST_F(RewardedTest, ASubscriberAskingEveryFrameLeavesTheAdOnScreenAlone) {
    GameObject* button = GameObject::Create("WatchForReward");
    GameObject::Create("Subscriber")->AddComponent<AdsAgentSubscriber>()->targets = {button};
    auto* manager = Manager();
    Frames(3);
    ASSERT_TRUE(button->activeSelf());
    ASSERT_TRUE(manager->ShowRewardedAd());
    // The subscriber goes on asking in each of these frames. None of its questions may replace the
    // ad on screen, or the close below would never be announced.
    Frames(3 * 60 + 2);
    EXPECT_FALSE(button->activeSelf()) << "no other rewarded ad is ready while one shows";
    ASSERT_TRUE(Press("adCloseButton"));
    Frames(2);
    EXPECT_EQ(raised, "rewarded closed ");
}

}  // namespace
