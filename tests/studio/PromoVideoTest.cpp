/*
 * Plays real clips through the promotion manager and looks at the video player and the texture it
 * draws into. The fixture authors two fallback clips before the manager starts, then lets its
 * initial stop take effect. Show either plays a given file or falls back to one of the clips, and
 * Hide stops playback and empties the texture. Decoding runs in real time while the runtime's
 * clock is virtual, so tests wait on a condition or sleep between frames.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/media/MediaTypes.h"
#include "engine/media/VideoPlayer.h"
#include "engine/scene/GameObject.h"
#include "studio/CrossPromotion/Scripts/PromoVideoManager.h"
#include "tests/media/TestMedia.h"
#include "tests/studio/StudioFixture.h"

using namespace engine;
using Tarn::CrossPromotion::PromoVideoManager;

namespace {

// The promotion player with real clips decoded by mpv.
class PromoVideoTest : public studio_test::StudioFixture {
protected:
    PromoVideoTest() {
        // The null output lets clips play on machines without a sound device.
        MediaOptions::Defaults().audioOutput = "null";
        GameObject* object = GameObject::Create("PromoVideo");
        // Kept inactive until the fallback clips are in place, so that the manager starts with its
        // list filled.
        object->SetActive(false);
        manager = object->AddComponent<PromoVideoManager>();
        for (const char* name : {"pattern", "square"})
            manager->defaultPromos.push_back(std::make_shared<VideoClip>(VideoClip{name, TestClip(std::string(name) + ".mp4")}));
        object->SetActive(true);
        player = object->GetComponent<VideoPlayer>();
        Settle();  // past its first frame, which stops the player
    }
    // mpv carries a stop out a little later in real time, and would stop a video started
    // before that.
    void Settle() {
        // Twenty frames with 5 ms pauses give mpv at least 100 ms of real time, while the virtual
        // clock moves on by a third of a second.
        for (int i = 0; i < 20; ++i) {
            runtime.Step(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Any byte other than zero counts as a picture, so an empty or fully zeroed bitmap reads as
    // not drawn.
    bool Drawn() const {
        const Bitmap& pixels = manager->RenderTexture()->Pixels();
        return std::any_of(pixels.pixels.begin(), pixels.pixels.end(), [](std::uint8_t b) { return b != 0; });
    }

    PromoVideoManager* manager = nullptr;
    VideoPlayer* player = nullptr;
};

TEST_F(PromoVideoTest, ACachedVideoPlaysIntoTheTileTextureAndHideReleasesIt) {
    ASSERT_NE(player, nullptr) << "the manager brings its own video player";
    ASSERT_NE(manager->RenderTexture(), nullptr);
    manager->Show(TestClip("motion.mp4"));
    EXPECT_EQ(player->source, VideoSource::Url);
    EXPECT_EQ(player->url, TestClip("motion.mp4"));
    // Playing alone is not enough, since the player may report it before the first picture has
    // reached the texture.
    ASSERT_TRUE(RunUntil([&] { return player->isPlaying() && Drawn(); }));

    TexturePtr shown = manager->RenderTexture();
    manager->Hide();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(manager->RenderTexture()->Empty());
    // Compares the texture object, not its pixels: whoever holds it from before must not be left
    // with a stale one.
    EXPECT_EQ(manager->RenderTexture(), shown) << "the tile keeps showing the same texture";
}

TEST_F(PromoVideoTest, NoCachedVideoPlaysARandomFallbackClip) {
    // An absent path and an empty one both mean that nothing is cached.
    for (const std::optional<std::string>& none : {std::optional<std::string>(), std::optional<std::string>("")}) {
        manager->Show(none);
        EXPECT_EQ(player->source, VideoSource::VideoClip);
        ASSERT_NE(player->clip, nullptr);
        // The choice is random, so either clip is accepted.
        EXPECT_TRUE(player->clip == manager->defaultPromos[0] || player->clip == manager->defaultPromos[1]);
        ASSERT_TRUE(RunUntil([&] { return player->isPlaying(); }));
        manager->Hide();
        // Without this pause the stop from Hide could still be on its way and end the next round's
        // video.
        Settle();
    }
}

TEST_F(PromoVideoTest, WithoutFallbackClipsNothingPlaysAndNothingBreaks) {
    manager->defaultPromos.clear();
    manager->Show(std::nullopt);
    Run(0.2);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(log.Contains("PromoVideoManager -> No fallback promotion clip to show"));
}

TEST_F(PromoVideoTest, ASecondManagerGoesAndTheFirstStays) {
    // The reference turns false once its object is destroyed, which lets the check below see the
    // removal without touching a dead object.
    Ref<GameObject> second(GameObject::Create("PromoVideo 2"));
    second->AddComponent<PromoVideoManager>();
    Run(0.05);
    EXPECT_EQ(PromoVideoManager::Instance(), manager);
    EXPECT_FALSE(second);
}

}  // namespace
