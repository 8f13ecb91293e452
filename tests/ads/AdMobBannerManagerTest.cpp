/*
 * Runs the banner manager frame by frame against the fixture's scripted ad source and checks where
 * its strip lies, which unit it requests and how it recovers from failed loads. Each test sets up
 * an agent and a manager, steps frames so that a view is made and loaded, then reads the request
 * slots, the log or a raycast. Tests that need a load in flight set source->hold and answer it
 * later with Release; those that need failures put them in source->queued before the first frame.
 */
#include "kit/Ad Management/Scripts/AdMobBannerManager.h"

#include <gtest/gtest.h>

#include "engine/ads/AdNetwork.h"
#include "tests/ads/AdsFixture.h"

using namespace engine;
using engine::ads::AdPosition;
using Tessarin::AdManagement::AdMobBannerManager;
using Tessarin::AdManagement::AdsAgent;
using Mode = AdsAgent::AdMobMode;

namespace {

class BannerTest : public ads_test::AdsFixture {
protected:
    // The unit and position are assigned after AddComponent, which is early enough because the
    // view is only made in the first frame.
    AdMobBannerManager* Manager(Mode mode = Mode::Test, AdPosition position = AdPosition::Top) {
        Agent(mode);
        auto* manager = GameObject::Create("Banner")->AddComponent<AdMobBannerManager>();
        manager->unitIdAndroid = "ca-app-pub-1111111111111111/4444444444";
        manager->bannerPosition = position;
        return manager;
    }
};

TEST_F(BannerTest, TheBannerIsAsWideAsTheSafeAreaInWholeDeviceUnits) {
    Screen::SetSize(1080, 1920);
    ads::AdNetwork::SetDeviceScale(2.625f);
    auto* manager = Manager();
    Frames(1);
    EXPECT_EQ(manager->banner->Size().width, 411);  // 1080 / 2.625 = 411.43

    Screen::SetSafeArea(Rect{0, 0, 0, 1920});  // no usable safe area: the whole width
    // 1080 / 2 = 540. Changing the scale as well shows that the width is worked out again for the
    // new view, since the old one was 411.
    ads::AdNetwork::SetDeviceScale(2.0f);
    manager->SetBannerPosition(static_cast<int>(AdPosition::Bottom));  // a new view
    EXPECT_EQ(manager->banner->Size().width, 540);
}

TEST_F(BannerTest, EachAnchorPlacesTheStripAtItsEdgeOfTheSafeArea) {
    Screen::SetSize(1000, 2000);
    // The safe area runs from y 100 to 100 + 1850 = 1950, so a bottom strip starts at 1950 - h and
    // not at the screen's end, 2000.
    Screen::SetSafeArea(Rect{0, 100, 1000, 1850});  // a notch above, a bar below
    ads::AdNetwork::SetDeviceScale(2.0f);
    auto* manager = Manager();
    Frames(2);
    ads::AdSize size = manager->banner->Size();
    ASSERT_EQ(size.width, 500);
    // Size() is in device units and PixelRect() in pixels, hence the factor 2: 500 units fill the
    // 1000 pixels. A strip this wide leaves no room sideways, so left, right and centre anchors
    // all share x 0.
    float w = 1000, h = size.height * 2.0f;
    struct Case {
        AdPosition position;
        Rect rect;
    } cases[] = {{AdPosition::Top, {0, 100, w, h}},
                 {AdPosition::Bottom, {0, 1950 - h, w, h}},
                 {AdPosition::TopLeft, {0, 100, w, h}},
                 {AdPosition::TopRight, {0, 100, w, h}},
                 {AdPosition::BottomLeft, {0, 1950 - h, w, h}},
                 {AdPosition::BottomRight, {0, 1950 - h, w, h}},
                 {AdPosition::Center, {0, 100 + (1850 - h) / 2, w, h}}};
    for (const auto& c : cases) {
        manager->SetBannerPosition(static_cast<int>(c.position));
        Frames(2);
        EXPECT_EQ(manager->banner->PixelRect(), c.rect) << static_cast<int>(c.position);
        // What a player sees: the strip takes taps exactly there.
        GameObject* hit = EventSystem::RaycastAll({c.rect.x + 5, c.rect.y + 5});
        EXPECT_TRUE(hit && hit->name() == "AdBannerImage") << static_cast<int>(c.position);
    }
}

// A strip of full width cannot tell a corner from the middle, so these views are built directly
// with a width of 300. Right is 1000 - 300 = 700, bottom is 2000 - 50 = 1950, and the centre is
// (700 / 2, 1950 / 2) = (350, 975).
TEST_F(BannerTest, CornersOfANarrowBannerDifferFromItsCentre) {
    Screen::SetSize(1000, 2000);
    auto banner = std::make_shared<ads::BannerView>("u", ads::AdSize{300, 50}, AdPosition::TopRight);
    EXPECT_EQ(banner->PixelRect(), (Rect{700, 0, 300, 50}));
    auto left = std::make_shared<ads::BannerView>("u", ads::AdSize{300, 50}, AdPosition::BottomLeft);
    EXPECT_EQ(left->PixelRect(), (Rect{0, 1950, 300, 50}));
    auto center = std::make_shared<ads::BannerView>("u", ads::AdSize{300, 50}, AdPosition::Center);
    EXPECT_EQ(center->PixelRect(), (Rect{350, 975, 300, 50}));
}

TEST_F(BannerTest, TheModeChoosesTheUnitAndTheRequestCarriesTheBannerKeyword) {
    struct Case {
        Mode mode;
        const char* unit;
    } cases[] = {{Mode::Release, "ca-app-pub-1111111111111111/4444444444"},
                 {Mode::DeviceTest, "ca-app-pub-1111111111111111/4444444444"},
                 {Mode::Test, "ca-app-pub-3940256099942544/6300978111"}};
    for (const auto& c : cases) {
        // The source is shared by the cases, so its slots are emptied for the count of one to hold
        // in each.
        source->slots.clear();
        auto* manager = Manager(c.mode);
        Frames(1);
        ASSERT_EQ(source->slots.size(), 1u);
        EXPECT_EQ(source->slots[0].unitId, c.unit);
        EXPECT_EQ(source->slots[0].format, ads::AdFormat::Banner);
        EXPECT_EQ(source->slots[0].request.keywords, std::set<std::string>{"Banner_Snortlock_LinuxPlayer"});
        Destroy(&manager->gameObject());
        // The agent has to go too: while it lives, the next case's agent would give way to it and
        // the old mode would stay in force.
        Destroy(&AdsAgent::Instance()->gameObject());
        Frames(1);
    }
}

TEST_F(BannerTest, ALoadFailureAsksAgainAfterAWaitAndReadinessOutlivesTheReplacement) {
    // Two failures are queued; the request after them is filled.
    source->queued = {ads::AdError{ads::AdError::NoFill, "No fill"}, ads::AdError{ads::AdError::NetworkError, "refused"}};
    auto* manager = Manager();
    // 20 frames are a third of a second, less than the first wait of 0.5 seconds. The 120 that
    // follow cover that wait and the next one of 1 second.
    Frames(20);
    EXPECT_TRUE(log.Contains("No fill (code 3)"));
    EXPECT_EQ(source->slots.size(), 1u) << "not asked again at once";
    Frames(2 * 60);
    EXPECT_TRUE(log.Contains("refused (code 2)"));
    EXPECT_TRUE(log.Contains("Banner view loaded an ad with response: house"));
    EXPECT_TRUE(log.Contains("Banner ad recorded an impression."));
    EXPECT_TRUE(log.Contains("Banner ad paid 12000 USD."));
    EXPECT_EQ(source->impressions.size(), 1u);

    // The new view's load is held, so a true answer below can only come from the load that
    // succeeded before the move.
    source->hold = true;
    manager->SetBannerPosition(static_cast<int>(AdPosition::Bottom));  // a new view, still loading
    EXPECT_TRUE(manager->IsBannerReady());
    EXPECT_TRUE(manager->ShowBanner());
}

// Without fill a banner is asked for again after 0.5, 1, 2, 4 ... seconds, not many times a
// second, and only the failures that double the streak are logged.
TEST_F(BannerTest, AUnitWithoutFillIsAskedAgainLessAndLessOften) {
    source->queued.assign(100, ads::AdError{ads::AdError::NoFill, "No fill"});
    auto* manager = Manager();
    // With the 60 frames below this makes 17 seconds. Requests fall at about 0, 0.5, 1.5, 3.5, 7.5
    // and 15.5 seconds, six in all, and the bounds allow one either way. Failures 1, 2 and 4 are
    // logged, which stays within the limit of four lines.
    Frames(16 * 60);
    for (int i = 0; i < 60; ++i) {
        manager->IsBannerReady();  // readiness asked meanwhile does not hurry the next try
        Frames(1);
    }
    EXPECT_GE(source->slots.size(), 5u);
    EXPECT_LE(source->slots.size(), 7u) << "0.5 + 1 + 2 + 4 + 8 seconds of waits";
    EXPECT_LE(log.Count("No fill (code 3)"), 4);
    EXPECT_TRUE(log.Contains("failures in a row; next try in"));
}

TEST_F(BannerTest, HidingBeforeAnyViewDoesNothingAndAHiddenBannerTakesNoTaps) {
    source->hold = true;
    Agent(Mode::Test);
    auto* manager = GameObject::Create("Banner")->AddComponent<AdMobBannerManager>();
    manager->HideBanner();  // before its first frame: no view yet
    EXPECT_FALSE(manager->banner);
    Frames(1);
    // Cleared before Release so that requests made from here on are answered without another
    // release.
    source->hold = false;
    source->Release();
    Frames(2);
    Rect rect = manager->banner->PixelRect();
    ASSERT_TRUE(EventSystem::RaycastAll({rect.x + 5, rect.y + 5}));
    manager->HideBanner();
    // The spot that was hit a moment ago must now let taps through to whatever lies below.
    EXPECT_FALSE(EventSystem::RaycastAll({rect.x + 5, rect.y + 5}));
    ASSERT_TRUE(manager->ShowBanner());
    Frames(1);
    ASSERT_TRUE(Press("AdBannerImage"));
    Frames(1);
    EXPECT_TRUE(log.Contains("Banner ad was clicked."));
    EXPECT_TRUE(log.Contains("Banner ad full screen content opened."));
    EXPECT_EQ(source->clicks.size(), 1u);
}

TEST_F(BannerTest, ATappedBannerOpensItsLandingPageAndClosingItBringsAFreshBanner) {
    auto* manager = Manager();
    Frames(3);
    // Kept to compare after the close: the manager must then hold another view, not this one
    // again.
    auto first = manager->banner;
    ASSERT_TRUE(Press("AdBannerImage"));
    Frames(1);
    EXPECT_FALSE(Press("AdBannerImage")) << "the landing page covers the game and the banner";
    ASSERT_TRUE(Press("adCloseButton")) << "closable at once";
    Frames(2);
    EXPECT_TRUE(log.Contains("Banner ad full screen content closed."));
    EXPECT_NE(manager->banner, first);
    Frames(3);
    EXPECT_TRUE(manager->banner->IsLoaded());
    EXPECT_FALSE(GameObject::Find("AdLanding"));
}

}  // namespace
