/*
 * Plays the ads demo through its own buttons, from the loaded scene to the status text a user
 * would read. It shows an interstitial and a rewarded ad to their close, then sends the banner
 * once round its anchors and hides it. At each anchor it checks that the strip takes taps and
 * covers none of the demo's buttons.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/scene/Assets.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "engine/ui/Transform.h"
#include "kit/Ad Management/Demos/Scripts/AdsDemoManager.h"
#include "kit/Ad Management/Scripts/AdMobBannerManager.h"
#include "tests/ads/AdsFixture.h"

using namespace engine;
using Tessarin::AdManagement::AdMobBannerManager;
using Tessarin::AdManagement::AdsDemoManager;

namespace {

class AdsDemoSceneTest : public ads_test::AdsFixture {
protected:
    AdsDemoSceneTest() {
        // Without the variable the assets are looked up in a folder relative to the working
        // directory.
        const char* assets = std::getenv("SNORTLOCK_ASSETS_DIR");
        Assets::SetRoot(assets ? assets : "assets");
        SceneManager::SetSceneFolder(std::string(assets ? assets : "assets") + "/scenes");
        Destroy(&events->gameObject());  // the scene brings its own
    }
    std::string Status() { return runtime.FindObjectOfType<AdsDemoManager>()->status->text; }
};

// The demo as shipped: load, show, reward, and the banner at each anchor in turn, all through
// its buttons.
TEST_F(AdsDemoSceneTest, ItsButtonsShowEachKindOfAdAndMoveTheBannerRoundTheScreen) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("AdsDemo"));
    // The fixture's own event system was destroyed in the constructor, so its pointer has to be
    // set to the one the scene brought before any button is pressed.
    events = EventSystem::current();
    Frames(5);
    EXPECT_NE(Status().find("Interstitial: ready\nRewarded: ready\nBanner: Bottom, shown"), std::string::npos) << Status();
    ASSERT_TRUE(GameObject::Find("rewardButton")) << "shown while a rewarded ad is ready";

    ASSERT_TRUE(Press("interstitialButton"));
    Frames(3 * 60 + 2);
    ASSERT_TRUE(Press("adCloseButton"));
    // The close must be delivered, announced by the manager and written to the status text before
    // it can be read.
    Frames(3);
    EXPECT_NE(Status().find("Last event: interstitial closed"), std::string::npos) << Status();

    ASSERT_TRUE(Press("rewardButton"));
    Frames(3 * 60 + 2);
    ASSERT_TRUE(Press("adCloseButton"));
    Frames(3);
    EXPECT_NE(Status().find("Rewards earned: 1\nLast event: rewarded ad closed"), std::string::npos) << Status();

    auto* banner = AdMobBannerManager::Instance();
    Rect bottom = banner->banner->PixelRect();
    EXPECT_EQ(bottom.YMax(), Screen::height());
    std::vector<Rect> seen;
    // The banner starts at Bottom and there are seven anchors, so the first press leads to Top and
    // the seventh back to where it began.
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(Press("moveBannerButton"));
        // Each move makes a new view, which needs a few frames to load.
        Frames(4);
        ASSERT_TRUE(banner->banner->IsLoaded());
        seen.push_back(banner->banner->PixelRect());
        EXPECT_TRUE(EventSystem::RaycastAll({seen.back().x + 5, seen.back().y + 5})) << i;
        // Wherever the banner goes, every button of the demo can still be pressed.
        for (const char* name : {"interstitialButton", "rewardButton", "showBannerButton", "hideBannerButton",
                                 "moveBannerButton"}) {
            Rect button = GameObject::Find(name)->GetComponent<Transform>()->WorldLayout().PixelBounds();
            const Rect& strip = seen.back();
            // Two rectangles are apart when one ends before the other begins on either axis.
            // Touching counts as apart: a strip from y 0 to 100 leaves a button starting at y 100
            // free.
            bool apart = button.XMax() <= strip.x || strip.XMax() <= button.x || button.YMax() <= strip.y ||
                         strip.YMax() <= button.y;
            EXPECT_TRUE(apart) << name << " under the banner at anchor " << i << " (y " << strip.y << " to "
                               << strip.YMax() << "; button " << button.y << " to " << button.YMax() << ")";
        }
    }
    EXPECT_EQ(seen.front().y, 0) << "Top after Bottom";
    EXPECT_EQ(seen.back(), bottom) << "round all seven anchors and back to the bottom";
    ASSERT_TRUE(Press("hideBannerButton"));
    Frames(1);
    // Hiding keeps the anchor, so the text still names Bottom.
    EXPECT_NE(Status().find("Banner: Bottom, hidden"), std::string::npos) << Status();
}

}  // namespace
