/*
 * Follows full-screen ads from request to close and checks what the manager announces on the way.
 * The usual path is Manager, two frames to request and receive an ad, ShowInterstitial, some
 * frames for the ad to open and its close button to appear, Press, and further frames until the
 * close is announced. Ad events are delivered between frames and the manager raises its own static
 * events from an update, so the counters are read only after stepping. Several tests hold loads
 * back to place their answers at a chosen moment of this path.
 */
#include "kit/Ad Management/Scripts/AdMobInterstitialManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/MainThread.h"
#include "engine/ui/Transform.h"

#include "tests/ads/AdsFixture.h"

using namespace engine;
using Tessarin::AdManagement::AdMobInterstitialManager;
using Tessarin::AdManagement::AdsAgent;
using Mode = AdsAgent::AdMobMode;

namespace {

class InterstitialTest : public ads_test::AdsFixture {
protected:
    // The events are static and outlive the test while the handlers capture this fixture, so a
    // handler left subscribed would write into a destroyed object. Tests that never call
    // CountEvents arrive here with both ids still 0.
    ~InterstitialTest() override {
        AdMobInterstitialManager::OnInterstitialClosed.Unsubscribe(closedId);
        AdMobInterstitialManager::OnInterstitialFailedToShow.Unsubscribe(failedId);
    }
    AdMobInterstitialManager* Manager(Mode mode = Mode::Test) {
        Agent(mode);
        auto* manager = GameObject::Create("Interstitial")->AddComponent<AdMobInterstitialManager>();
        manager->unitIdAndroid = "ca-app-pub-1111111111111111/2222222222";
        return manager;
    }
    // Shows the first of two loads; the second is held until the test releases it.
    AdMobInterstitialManager* ShowingWithASecondLoadUnderWay() {
        // Holding must begin before the first frame, which sends the first request. The readiness
        // question then sends the second, and Release(1) answers only the older one, so the ad can
        // be shown while the newer load stays open.
        source->hold = true;
        auto* manager = Manager();
        CountEvents();
        Frames(1);
        EXPECT_FALSE(manager->IsInterstitialReady());  // a second load, still under way
        source->Release(1);
        Frames(2);
        EXPECT_TRUE(manager->ShowInterstitial());
        return manager;
    }
    void CountEvents() {
        closedId = AdMobInterstitialManager::OnInterstitialClosed.Subscribe([this] { ++closed; });
        failedId = AdMobInterstitialManager::OnInterstitialFailedToShow.Subscribe([this] { ++failedToShow; });
    }
    int closed = 0;
    int failedToShow = 0;
    StaticEvent<>::Id closedId = 0, failedId = 0;
};

TEST_F(InterstitialTest, TheModeChoosesTheUnitAndEveryRequestCarriesTheOneKeyword) {
    struct Case {
        Mode mode;
        const char* unit;
    } cases[] = {{Mode::Release, "ca-app-pub-1111111111111111/2222222222"},
                 {Mode::DeviceTest, "ca-app-pub-1111111111111111/2222222222"},
                 {Mode::Test, "ca-app-pub-3940256099942544/1033173712"}};
    for (const auto& c : cases) {
        source->slots.clear();
        auto* manager = Manager(c.mode);
        // The request goes out in the first frame; the second leaves time for its answer to be
        // delivered.
        Frames(2);
        ASSERT_EQ(source->slots.size(), 1u);
        EXPECT_EQ(source->slots[0].unitId, c.unit);
        EXPECT_EQ(source->slots[0].request.keywords, std::set<std::string>{"Interstitial_Snortlock_LinuxPlayer"});
        EXPECT_TRUE(manager->IsInterstitialReady());
        Destroy(&manager->gameObject());
        // Without this the next case's agent would yield to the surviving one and its mode would
        // never apply.
        Destroy(&AdsAgent::Instance()->gameObject());
        Frames(1);
    }
}

TEST_F(InterstitialTest, AClosedAdIsAnnouncedAtTheNextUpdateWithTheNextAdAlreadyRequested) {
    auto* manager = Manager();
    CountEvents();
    Frames(2);
    ASSERT_TRUE(manager->ShowInterstitial());
    auto shown = manager->interstitial;
    Frames(2);  // drawn in the first frame, reported in the next
    EXPECT_TRUE(log.Contains("Interstitial ad full screen content opened."));
    EXPECT_TRUE(log.Contains("Interstitial ad recorded an impression."));
    EXPECT_TRUE(log.Contains("Interstitial ad paid 12000 USD."));
    EXPECT_EQ(source->impressions.size(), 1u);

    EXPECT_FALSE(Press("adCloseButton")) << "no way out before the creative's delay";
    // Three seconds at 60 frames a second, enough for the creative's close delay to run out.
    Frames(3 * 60);
    ASSERT_TRUE(Press("adCloseButton"));
    Frames(1);  // the close event is delivered between frames; the update after it raises
    EXPECT_TRUE(log.Contains("Interstitial ad full screen content closed."));
    EXPECT_EQ(source->slots.size(), 2u) << "the next load starts at the close";
    Frames(1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(failedToShow, 0);
    // By the time the close is announced the next ad has already arrived, so the caller can show
    // again at once.
    EXPECT_NE(manager->interstitial, shown);
    EXPECT_TRUE(manager->IsInterstitialReady());
}

// The close box sits on the ad itself, not on the screen's corner beside or over its edge,
// whatever the creative's shape (the scripted creative is square).
TEST_F(InterstitialTest, TheCloseBoxLiesInsideTheAdItCloses) {
    auto* manager = Manager();
    Frames(2);
    ASSERT_TRUE(manager->ShowInterstitial());
    // The delay of three seconds plus two frames for the ad to open; before that the close button
    // is not active.
    Frames(3 * 60 + 2);
    GameObject* close = GameObject::Find("adCloseButton");
    GameObject* creative = GameObject::Find("AdCreative");
    ASSERT_TRUE(close && creative && close->activeInHierarchy());
    Rect box = creative->GetComponent<Transform>()->WorldLayout().PixelBounds();
    // The square creative is fitted into the middle of its box, so the visible picture is smaller
    // than the box. In a box of 1920 by 1080 the side is 1080 and the picture spans x 420 to 1500;
    // a button at x 1900 would lie in the box but beside the picture.
    float side = std::min(box.width, box.height);
    Rect picture{box.x + (box.width - side) / 2, box.y + (box.height - side) / 2, side, side};
    Rect button = close->GetComponent<Transform>()->WorldLayout().PixelBounds();
    EXPECT_GE(button.x, picture.x);
    EXPECT_GE(button.y, picture.y);
    EXPECT_LE(button.XMax(), picture.XMax());
    EXPECT_LE(button.YMax(), picture.YMax());
    // Being inside is not enough: the gaps to the right and top edges must stay under 5 percent of
    // the picture, 54 pixels for a side of 1080.
    EXPECT_LT(picture.XMax() - button.XMax(), 0.05f * picture.width) << "in the corner";
    EXPECT_LT(button.y - picture.y, 0.05f * picture.height) << "in the corner";
}

TEST_F(InterstitialTest, AnAdThatCannotBeShownIsAnnouncedAsSuchAndNeverAsClosed) {
    auto* manager = Manager();
    CountEvents();
    Frames(2);
    ASSERT_TRUE(manager->ShowInterstitial());
    // The failure is reported on the ad itself, after a show that was accepted, so the manager
    // learns of it only through the ad's event.
    manager->interstitial->ReportFailedToShow({ads::AdError::Internal, "The creative did not play"});
    Frames(3);
    EXPECT_TRUE(log.Contains("Interstitial ad failed to open full screen content with error: The creative did not play (code 0) "));
    EXPECT_FALSE(GameObject::Find("AdOverlay"));
    // Exactly one of the two events is raised for a show, so code that resumes play must listen to
    // both.
    EXPECT_EQ(failedToShow, 1);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(source->slots.size(), 2u) << "a new load follows the failure";
}

TEST_F(InterstitialTest, ALoadErrorIsLoggedAndOnlyTheNextReadinessQuestionLoadsAgain) {
    // Only one error is queued, so the second request is filled.
    source->queued.push_back(ads::AdError{ads::AdError::NoFill, "No fill"});
    auto* manager = Manager();
    Frames(10);
    EXPECT_TRUE(log.Contains("Interstitial ad failed to load an ad with error : No fill (code 3)"));
    EXPECT_EQ(source->slots.size(), 1u) << "nothing retries by itself";
    // The question answers for the present moment, hence false, and starts the load that makes the
    // same question true one frame later.
    EXPECT_FALSE(manager->IsInterstitialReady());
    Frames(1);
    EXPECT_EQ(source->slots.size(), 2u);
    EXPECT_TRUE(manager->IsInterstitialReady());
}

TEST_F(InterstitialTest, ReadinessAskedDuringALoadLoadsAgainAndTheLastCompletionIsKept) {
    source->hold = true;
    auto* manager = Manager();
    Frames(1);
    // The question does not wait for the load under way but sends another request beside it.
    EXPECT_FALSE(manager->IsInterstitialReady());
    EXPECT_EQ(source->slots.size(), 2u);
    source->Release();
    Frames(1);
    ASSERT_TRUE(manager->interstitial);
    EXPECT_TRUE(manager->IsInterstitialReady());
    // Both answers are delivered and logged; the second must not leave the manager without an ad.
    EXPECT_EQ(log.Count("Interstitial ad loaded"), 2);
}

TEST_F(InterstitialTest, AnInactiveManagerShowsNothingAndKeepsItsAdForLater) {
    auto* manager = Manager();
    Frames(2);
    auto loaded = manager->interstitial;
    manager->Activate(false);
    // The refusal has no side effects: no request is sent and the loaded ad is neither dropped nor
    // opened. That is why the show after reactivation succeeds without a frame in between.
    EXPECT_FALSE(manager->ShowInterstitial());
    EXPECT_EQ(source->slots.size(), 1u) << "an inactive manager requests nothing";
    EXPECT_EQ(manager->interstitial, loaded);
    EXPECT_FALSE(loaded->IsShowing());
    manager->Activate(true);
    EXPECT_TRUE(manager->ShowInterstitial());
}

TEST_F(InterstitialTest, AVideoCreativeThatCannotPlayFailsToShowAndPlayCanGoOn) {
    // Starts from an ordinary fill and changes only the creative, so the load succeeds and the
    // trouble appears at playback.
    auto offer = ads_test::ScriptedAdSource::Fill();
    offer.creativeType = "video";
    offer.creativeUrl = "/nonexistent/ad-creative.mp4";
    source->queued.push_back(offer);
    auto* manager = Manager();
    CountEvents();
    Frames(2);
    ASSERT_TRUE(manager->ShowInterstitial());
    // How many frames pass before playback gives up is not fixed, so this waits for the event
    // instead of counting. The true result above means only that the show was begun.
    ASSERT_TRUE(RunUntil([this] { return failedToShow > 0; }));
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(log.Contains("Interstitial ad full screen content opened."));
    EXPECT_TRUE(log.Contains("The creative could not be played: /nonexistent/ad-creative.mp4"));
}

TEST_F(InterstitialTest, EventsOfAnAnswerFromAnotherThreadRunOnTheMainThread) {
    source->threaded = true;
    auto* manager = Manager();
    // Declares the test's own thread to be the main one, which gives IsCurrent in the handler
    // something to compare with.
    MainThread::MarkCurrent();
    bool onMain = false;
    Frames(2);
    ASSERT_TRUE(manager->interstitial);
    manager->interstitial->OnAdFullScreenContentOpened.Subscribe([&onMain] { onMain = MainThread::IsCurrent(); });
    ASSERT_TRUE(manager->ShowInterstitial());
    EXPECT_FALSE(log.Contains("Interstitial ad full screen content opened.")) << "never inside the call that shows";
    Frames(2);
    EXPECT_TRUE(onMain);
}

TEST_F(InterstitialTest, ALoadThatCompletesWhileAnAdShowsLeavesThatAdAndItsCloseInPlace) {
    auto* manager = ShowingWithASecondLoadUnderWay();
    ASSERT_TRUE(manager->interstitial && manager->interstitial->IsShowing());
    auto shown = manager->interstitial;
    EXPECT_FALSE(manager->IsInterstitialReady()) << "asking while it shows";
    // Answers the held load while the ad is on screen, and the three seconds of frames that follow
    // give the manager ample time to take it. Replacing the shown ad here would lose the close
    // announcement.
    source->Release();
    Frames(3 * 60 + 2);
    EXPECT_EQ(manager->interstitial, shown);
    ASSERT_TRUE(Press("adCloseButton"));
    Frames(2);
    EXPECT_EQ(closed, 1);
}

// A load answered in the same moment the ad closes is delivered before the close: it must not
// replace the shown ad and drop the close that play waits for.
TEST_F(InterstitialTest, ALoadThatCompletesJustBeforeTheCloseIsDeliveredLeavesTheClose) {
    auto* manager = ShowingWithASecondLoadUnderWay();
    ASSERT_TRUE(manager->interstitial && manager->interstitial->IsShowing());
    Frames(3 * 60 + 2);
    // No frame runs between the release and the press, so the load's answer and the close are both
    // waiting when the next frame begins. In the test above the load arrived long before the
    // close.
    source->Release();
    ASSERT_TRUE(Press("adCloseButton"));
    Frames(2);
    EXPECT_EQ(closed, 1);
}

TEST_F(InterstitialTest, AnAdKeptPastItsLifetimeIsNoLongerReadyAndIsReplaced) {
    auto* manager = Manager();
    Frames(2);
    auto old = manager->interstitial;
    // One step past the lifetime makes the loaded ad too old without running the frames between.
    runtime.Step(ads::FullScreenAd::LifetimeSeconds + 1);
    EXPECT_FALSE(old->CanShowAd());
    EXPECT_FALSE(manager->ShowInterstitial());
    // Two frames are enough for a replacement to be requested and received.
    Frames(2);
    EXPECT_NE(manager->interstitial, old);
    EXPECT_TRUE(manager->ShowInterstitial());
}

}  // namespace
