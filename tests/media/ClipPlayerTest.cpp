/*
 * Drives a clip player, its wrapper component and the engine's video player through real clips,
 * then checks the events they raise and the pixels they leave in their textures. The fixture
 * builds a headless runtime and one player whose events are collected in a shared list; tests open
 * a clip, pump frames until an event or a colour appears, and compare. The list keeps growing
 * until a test clears it, so it has to be cleared before waiting for the same event a second time.
 * The last test needs no media and uses its own runtime.
 */
#include "engine/media/ClipPlayer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "Assets/_Content/__Scripts/ActivateClipPlayerStuff.h"
#include "Assets/_Content/__Scripts/ActivateEngineVideoStuff.h"
#include "Assets/_Content/__Scripts/PrankVideoPlayer.h"
#include "engine/core/Log.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/ImageCodec.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/window/FrameRenderer.h"
#include "tests/media/TestMedia.h"

using namespace engine;
using com::Brackenlow::Snortlock::ActivateClipPlayerStuff;
using com::Brackenlow::Snortlock::ActivateEngineVideoStuff;
using com::Brackenlow::Snortlock::PrankVideoPlayer;

namespace {

// Small 16:9 target; the pattern clip is 1280 by 720, so one target pixel stands for four clip
// pixels each way.
constexpr int kWidth = 320, kHeight = 180;

// Lossy video does not give back exact colours, so each channel may be off by up to 47; a red of
// 210 still matches 255, one of 207 does not. Alpha is not compared.
bool Near(Color32 a, Color32 b) { return std::abs(a.r - b.r) < 48 && std::abs(a.g - b.g) < 48 && std::abs(a.b - b.b) < 48; }

// A headless frame loop on the virtual clock with a clip player; mpv plays in real time, so
// each frame also lets a little real time pass.
class ClipPlayerTest : public ::testing::Test {
protected:
    // Sound goes to mpv's null output, so no audio device is needed. The object stays inactive
    // while the component is added and sized, so that the frame size is already set when it
    // becomes active.
    ClipPlayerTest() {
        MediaOptions::Defaults().audioOutput = "null";
        auto* object = GameObject::Create("ClipPlayer");
        object->SetActive(false);
        player = object->AddComponent<ClipPlayer>();
        player->frameWidth = kWidth;
        player->frameHeight = kHeight;
        object->SetActive(true);
        player->Events().Subscribe([this](ClipPlayer*, MediaEvent e, MediaError) { seen.push_back(e); });
    }

    // The condition is tested before any frame runs, so one that already holds returns at once
    // without a step. The limit counts real seconds, while each pass sleeps 5 ms and moves the
    // virtual clock by about 17 ms, so game time runs ahead of the clip.
    bool PumpUntil(const std::function<bool()>& done, double limitSeconds = 15) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            runtime.Step(1.0 / 60);
        }
        return true;
    }
    bool Saw(MediaEvent e) const { return std::find(seen.begin(), seen.end(), e) != seen.end(); }

    LogCapture log;
    // Members are built before the constructor's body runs, so the runtime exists by the time the
    // body creates its game object.
    Runtime runtime{{.virtualClock = true}};
    ClipPlayer* player = nullptr;
    std::vector<MediaEvent> seen;
};

TEST_F(ClipPlayerTest, AHeadlessScreenshotWhileAClipPlaysShowsItsFrame) {
    FrameRenderer renderer(runtime, kWidth, kHeight);
    auto* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<Canvas>()->referenceResolution = {float(kWidth), float(kHeight)};
    auto* screen = GameObject::Create("Screen", canvasObject);
    screen->AddComponent<RectTransform>()->sizeDelta = {float(kWidth), float(kHeight)};
    // The image shares the player's texture instead of copying it, so each new video frame reaches
    // the canvas without further wiring.
    screen->AddComponent<RawImage>()->texture = player->targetTexture;

    player->OpenMedia(MediaPathType::AbsolutePathOrURL, TestClip("pattern.mp4"));
    // The event alone does not prove that the picture has reached the texture, so the wait also
    // asks for the red area at the top left.
    ASSERT_TRUE(PumpUntil([&] { return Saw(MediaEvent::Started) && Near(player->targetTexture->Pixels().At(40, 40), {255, 0, 0, 255}); }));

    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    auto folder = std::filesystem::temp_directory_path() / ("clip_shot_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    renderer.Capture().SetFolder(folder.string());
    renderer.Capture().Request("playing.png");
    // A request is only noted; the picture is drawn and written during the next step, so the file
    // can be read straight afterwards.
    runtime.Step(1.0 / 60);
    auto shot = ImageCodec::DecodeFile((folder / "playing.png").string());
    ASSERT_TRUE(shot);
    // The three points lie in the red, blue and green areas of the pattern: (280, 40) here is
    // (1120, 160) in the clip.
    EXPECT_TRUE(Near(shot->At(40, 40), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(shot->At(280, 40), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(shot->At(160, 165), {0, 255, 0, 255}));
    std::filesystem::remove_all(folder);
}

TEST_F(ClipPlayerTest, PrankVideoPlayerTurnsOneStartAndOneErrorIntoOneSignalEach) {
    auto* object = GameObject::Create("PrankVideoPlayer");
    object->SetActive(false);
    auto* prank = object->AddComponent<PrankVideoPlayer>();
    // The player is handed over while the object is inactive, so it is in place before Start
    // subscribes to its events.
    prank->mediaPlayer = player;
    object->SetActive(true);
    runtime.Step(1.0 / 60);  // Start subscribes to the player's events
    int starts = 0, failures = 0;
    auto startId = PrankVideoPlayer::OnVideoStart.Subscribe([&] { ++starts; });
    auto failureId = PrankVideoPlayer::OnVideoFailure.Subscribe([&] { ++failures; });

    // Ready, first frame and finished raise nothing.
    prank->Play(TestClip("short.mp4"));
    EXPECT_TRUE(log.Contains("Playing Video: " + TestClip("short.mp4")));
    ASSERT_TRUE(PumpUntil([&] { return Saw(MediaEvent::Finished); }));
    EXPECT_TRUE(Saw(MediaEvent::Ready) && Saw(MediaEvent::FirstFrame));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(failures, 0);

    for (const char* broken : {"missing.mp4", "empty.mp4", "truncated.mp4", "text.mp4"}) {
        SCOPED_TRACE(broken);
        // Counts and events start from zero for each clip; an error left from the previous one
        // would end the wait immediately.
        starts = failures = 0;
        seen.clear();
        prank->Play(TestClip(broken));
        ASSERT_TRUE(PumpUntil([&] { return Saw(MediaEvent::Error); }));
        // Ten more frames give a repeated failure signal the time to show up before the count is
        // checked.
        for (int i = 0; i < 10; ++i) runtime.Step(1.0 / 60);
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(starts, 0);
    }

    // Without subscribers the signals go nowhere, quietly.
    PrankVideoPlayer::OnVideoStart.Unsubscribe(startId);
    PrankVideoPlayer::OnVideoFailure.Unsubscribe(failureId);
    seen.clear();
    prank->Play(TestClip("text.mp4"));
    ASSERT_TRUE(PumpUntil([&] { return Saw(MediaEvent::Error); }));
    seen.clear();
    prank->Play(TestClip("short.mp4"));
    ASSERT_TRUE(PumpUntil([&] { return Saw(MediaEvent::Started); }));
    prank->Stop();
    EXPECT_FALSE(player->IsPlaying());

    // Destroyed, it leaves the player's event list.
    std::size_t listeners = player->Events().Count();
    Destroy(object);
    runtime.Step(1.0 / 60);
    EXPECT_EQ(player->Events().Count(), listeners - 1);
}

TEST_F(ClipPlayerTest, PathsUnderTheAssetsFolderStayInIt) {
    Assets::SetRoot(TestMediaDir());
    player->OpenMedia(MediaPathType::RelativeToAssets, "short.mp4");
    ASSERT_TRUE(PumpUntil([&] { return Saw(MediaEvent::Started); }));
    seen.clear();
    // The path climbs out of the root. If the root folder is called test-media it names the very
    // clip that just played, so the error comes from the climb and not from a missing file.
    player->OpenMedia(MediaPathType::RelativeToAssets, "../test-media/short.mp4");
    ASSERT_TRUE(PumpUntil([&] { return Saw(MediaEvent::Error); }));
    EXPECT_FALSE(Saw(MediaEvent::Started));
}

TEST_F(ClipPlayerTest, TheEngineVideoPlayerFillsItsTargetAndGivesItBack) {
    auto* object = GameObject::Create("Promo");
    auto* video = object->AddComponent<VideoPlayer>();
    video->targetTexture = Texture::Create(kWidth, kHeight);
    video->source = VideoSource::Url;
    video->url = TestClip("pattern.mp4");
    video->Play();
    // Emptiness is tested first because a released texture has no pixel at (40, 40) to read.
    auto red = [&] { return !video->targetTexture->Empty() && Near(video->targetTexture->Pixels().At(40, 40), {255, 0, 0, 255}); };
    ASSERT_TRUE(PumpUntil(red));
    EXPECT_TRUE(video->isPlaying());

    video->Stop();
    // Discarding clears the pixels to transparent but keeps the size; releasing drops the storage
    // as well, which is why only the second leaves the texture empty.
    DiscardContents(*video->targetTexture);
    EXPECT_EQ(video->targetTexture->Pixels().At(40, 40), (Color32{0, 0, 0, 0}));
    ReleaseRenderTexture(*video->targetTexture);
    EXPECT_TRUE(video->targetTexture->Empty());
    for (int i = 0; i < 20; ++i) runtime.Step(1.0 / 60);
    EXPECT_TRUE(video->targetTexture->Empty());  // a stopped player draws nothing more

    // A clip asset, into the released texture, which gets its size back.
    video->source = VideoSource::VideoClip;
    video->clip = std::make_shared<const VideoClip>(VideoClip{"pattern", TestClip("pattern.mp4")});
    video->Play();
    ASSERT_TRUE(PumpUntil(red));
    EXPECT_EQ(video->targetTexture->Width(), kWidth);
    EXPECT_EQ(video->targetTexture->Height(), kHeight);
}

TEST_F(ClipPlayerTest, TheEngineVideoPlayerPlaysWhenStoppedJustBeforePlay) {
    // The promotion's way: a named target, released before the first video.
    auto target = RenderTextures::Get("promo test", kWidth, kHeight);
    auto* object = GameObject::Create("Promo");
    object->SetActive(false);
    auto* video = object->AddComponent<VideoPlayer>();
    video->targetTextureName = "promo test";
    video->isLooping = true;
    object->SetActive(true);
    ReleaseRenderTexture(*target);
    video->source = VideoSource::Url;
    video->url = TestClip("pattern.mp4");

    auto red = [&] { return !target->Empty() && Near(target->Pixels().At(40, 40), {255, 0, 0, 255}); };
    // -1 plays without any stop first, 0 stops and plays within the same frame, and 3 leaves three
    // frames between the two.
    for (int gapFrames : {-1, 0, 3}) {
        SCOPED_TRACE(gapFrames);
        if (gapFrames >= 0) {
            video->Stop();
            DiscardContents(*target);
            for (int i = 0; i < gapFrames; ++i) runtime.Step(1.0 / 60);
        }
        video->Play();
        ASSERT_TRUE(PumpUntil(red));
        EXPECT_EQ(target->Width(), kWidth);
        EXPECT_EQ(target->Height(), kHeight);
        // A looping clip would look red even if it froze on one picture, so a change of version is
        // what shows that new frames arrive.
        auto version = target->Version();
        ASSERT_TRUE(PumpUntil([&] { return target->Version() != version; }));  // frames keep coming
        EXPECT_TRUE(video->isPlaying());
    }
    // Named targets live outside the fixture, so they are dropped here to keep them from reaching
    // later tests.
    RenderTextures::Clear();
}

TEST(SceneSwitchTest, EngineVideoObjectsGoOffAndClipPlayerObjectsStayOn) {
    Runtime runtime({.virtualClock = true});
    auto* engineVideo = GameObject::Create("EngineVideo");
    engineVideo->AddComponent<ActivateEngineVideoStuff>();
    auto* clipPlayer = GameObject::Create("ClipPlayerStuff");
    clipPlayer->AddComponent<ActivateClipPlayerStuff>();
    // No step runs between adding the components and these checks, so the switch has to happen as
    // the component is added.
    EXPECT_FALSE(engineVideo->activeSelf());
    EXPECT_TRUE(clipPlayer->activeSelf());
}

}  // namespace
