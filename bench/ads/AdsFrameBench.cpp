// Main-thread frame time (the runtime's frame and the frame renderer's drawing, 540x960) of the
// ads demo scene against the real backend, house creatives over loopback:
//   ads_frame_no_ad_median / _p99:              the demo screen with its banner hidden
//   ads_frame_interstitial_image_median / _p99: while a still interstitial covers it
//   ads_frame_interstitial_video_median / _p99: while a video interstitial plays over it
//   ads_frame_banner_median / _p99:             while the banner shows
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/AdNetwork.h"
#include "engine/ads/FullScreenAdOverlay.h"
#include "engine/ads/HouseAdSource.h"
#include "engine/ads/InterstitialAd.h"
#include "engine/core/Log.h"
#include "engine/media/MediaTypes.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/window/FrameRenderer.h"
#include "kit/Ad Management/Scripts/AdMobBannerManager.h"
#include "tests/support/BackendLaunch.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct Figures {
    double median, p99;
};

class Bench {
public:
    Bench() : renderer(runtime, 540, 960) {}

    // Advances the virtual clock by a sixtieth of a second however long the frame really takes.
    void Frame() {
        runtime.Step(1.0 / 60.0);
        renderer.Render();
    }
    // Keeps stepping and drawing while it waits, so work done within frames can go on. The limit
    // of 20 s is wall time, not the runtime's virtual time, and `done` is tested before the first
    // frame, so a condition already met draws none.
    bool FramesUntil(const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Real-time paced frames, so video frames arrive as they would on screen.
    Figures Measure(int frames) {
        std::vector<double> samples;
        for (int i = 0; i < frames; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            Frame();
            auto t1 = std::chrono::steady_clock::now();
            samples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            // The pause lies outside the sample and is counted from the frame's start, so the work
            // does not lengthen the period. A frame that overruns its 16.667 ms is followed by the
            // next at once.
            std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
        }
        std::sort(samples.begin(), samples.end());
        // Needs at least one frame. With 240 samples the median is index 120 and the p99 index
        // 237, which leaves two slower samples above it.
        return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
    }

    // Must stay declared before renderer, whose constructor takes it: members are built in this
    // order and destroyed in reverse.
    Runtime runtime{Runtime::Options{.virtualClock = true}};
    FrameRenderer renderer;
};

void Print(const char* name, Figures f) {
    std::printf("%s_median: %.3f ms\n%s_p99: %.3f ms\n", name, f.median, name, f.p99);
}

// An interstitial whose creative is of `type`: the server picks it by keyword.
std::shared_ptr<ads::InterstitialAd> LoadInterstitial(Bench& bench, const std::string& type) {
    // Tries the keywords bench_0 to bench_31 in turn until an offer has the wanted type. An answer
    // without an ad or with another type moves on to the next keyword, while one that does not
    // come in time ends the search. The result is null when none matched.
    for (int i = 0; i < 32; ++i) {
        std::shared_ptr<ads::InterstitialAd> loaded;
        bool answered = false;
        ads::InterstitialAd::Load("ca-app-pub-3940256099942544/1033173712", {{"bench_" + std::to_string(i)}},
                                  [&](std::shared_ptr<ads::InterstitialAd> ad, std::optional<ads::AdError>) {
                                      loaded = std::move(ad);
                                      answered = true;
                                  });
        if (!bench.FramesUntil([&] { return answered; })) break;
        if (loaded && loaded->Offer().creativeType == type) return loaded;
    }
    return nullptr;
}

// Waits for the opened event before measuring, to keep the frames that lead up to it out of the
// figures. The frame after Destroy is likewise unmeasured, so the next measurement does not start
// with it.
Figures WhileShowing(Bench& bench, const std::shared_ptr<ads::InterstitialAd>& ad) {
    bool opened = false;
    ad->OnAdFullScreenContentOpened.Subscribe([&opened] { opened = true; });
    ad->Show();
    bench.FramesUntil([&] { return opened; });
    Figures figures = bench.Measure(240);
    ad->Destroy();
    bench.Frame();
    return figures;
}

}  // namespace

int main() {
    // A value already in the environment wins over the path compiled in.
    if (!std::getenv("SNORTLOCK_BINARY_DIR")) ::setenv("SNORTLOCK_BINARY_DIR", ADS_BENCH_BINARY_DIR, 1);
    // The process id keeps the folders of simultaneous runs apart.
    fs::path data = fs::temp_directory_path() / ("ads-bench-" + std::to_string(::getpid()));
    fs::create_directories(data / "files");
    const std::string assets = SNORTLOCK_ASSETS_TREE;
    fs::copy(assets + "/generated/backend/ads", data / "files" / "ads", fs::copy_options::recursive);
    auto server = snortlock::testsupport::ServeBackend(data.string(), 0);

    Log::SetStderrEnabled(false);
    MediaOptions::Defaults().audioOutput = "null";
    // Has to be set before the scene is loaded, so that the banner awaited below comes from this
    // server.
    ads::AdNetwork::SetSource(std::make_shared<ads::HouseAdSource>(server.url));
    Assets::SetRoot(assets);
    SceneManager::SetSceneFolder(assets + "/scenes");
    int status = 0;
    {
        // The inner scope destroys the ads, then the renderer and runtime, while the server is
        // still running.
        Bench bench;
        if (!SceneManager::LoadSceneNow("AdsDemo")) return 1;
        auto* banner = Tessarin::AdManagement::AdMobBannerManager::Instance();
        if (!bench.FramesUntil([&] { return banner->banner && banner->banner->IsLoaded(); })) return 1;
        banner->HideBanner();
        Print("ads_frame_no_ad", bench.Measure(240));
        // Both interstitials are loaded before either is shown, so no search for a creative runs
        // during a measurement.
        auto image = LoadInterstitial(bench, "image");
        auto video = LoadInterstitial(bench, "video");
        if (image) Print("ads_frame_interstitial_image", WhileShowing(bench, image));
        if (video) Print("ads_frame_interstitial_video", WhileShowing(bench, video));
        banner->ShowBanner();
        Print("ads_frame_banner", bench.Measure(240));
        // A creative type that was not found fails the run, though the other figures are still
        // printed.
        status = image && video ? 0 : 1;
    }
    // The data folder is deleted next, so the server needs no orderly end, but it must be stopped
    // first.
    server.process->Stop(SIGKILL);
    fs::remove_all(data);
    return status;
}
