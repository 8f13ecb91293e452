/*
 * Shows an interstitial, then ticks autoplay and steps the runtime in turn until the closed event
 * has fired, checking that the ad is neither closed early nor left open.
 */
#include "apps/snortlock/Autoplay.h"

#include <gtest/gtest.h>

#include "engine/ads/FullScreenAdOverlay.h"
#include "kit/Ad Management/Scripts/AdMobInterstitialManager.h"
#include "tests/ads/AdsFixture.h"

using namespace engine;
using Tessarin::AdManagement::AdMobInterstitialManager;
using Tessarin::AdManagement::AdsAgent;

namespace {

class AutoplayTest : public ads_test::AdsFixture {};

// Autoplay meets an interstitial between two clips: it waits for the close button, as a
// player must, and presses it once it shows.
TEST_F(AutoplayTest, ClosesAFullScreenAdOnceItsCloseButtonShows) {
    Agent(AdsAgent::AdMobMode::Test);
    auto* manager = GameObject::Create("Interstitial")->AddComponent<AdMobInterstitialManager>();
    int closed = 0;
    auto id = AdMobInterstitialManager::OnInterstitialClosed.Subscribe([&closed] { ++closed; });
    Frames(2);
    ASSERT_TRUE(manager->ShowInterstitial());
    snortlock::Autoplay autoplay(1, "N", 0, nullptr);
    int frames = 0;
    // At 60 frames a second this gives up after 600 frames, ten seconds of game time, so an ad
    // that never closes fails the test instead of hanging it.
    for (; frames < 10 * 60 && closed == 0; ++frames) {
        autoplay.Tick();
        runtime.Step(1.0 / 60.0);
        // For the first 180 frames, three seconds, the ad must stay up although autoplay is ticked
        // in each of them.
        if (frames < 3 * 60) {
            ASSERT_TRUE(ads::FullScreenAdOverlay::Current()) << "closed before its delay, at frame " << frames;
        }
    }
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(ads::FullScreenAdOverlay::Current());
    // The handler refers to the local closed, so it has to go before the test returns.
    AdMobInterstitialManager::OnInterstitialClosed.Unsubscribe(id);
}

}  // namespace
