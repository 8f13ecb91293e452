/*
 * Starts the UtilitiesDemo scene twice in one process, first with a local backend serving two
 * generated PNGs, then with that backend stopped, and compares pixels, labels and screenshot
 * names. The temporary root holds the served files, the data and cache folders and the shots, so
 * the second start finds what the first one left. Closing the first runtime and renderer before
 * the second pair is built stands in for the restart.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/app/Application.h"
#include "engine/render/ImageCodec.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Screen.h"
#include "engine/window/FrameRenderer.h"
#include "kit/Utilities/Demos/Scripts/UtilitiesDemoManager.h"
#include "kit/Utilities/Scripts/ImageCacheManager.h"
#include "tests/support/BackendLaunch.h"
#include "tests/utilities/TextShape.h"

using namespace Tessarin::Utilities;
namespace fs = std::filesystem;

namespace {

// The columns and rows carry different ramps, so a flipped or shifted image no longer compares
// equal. The ramps wrap at 256: column 31 gives 279, stored as 23.
engine::Bitmap Picture(int width, int height, std::uint8_t red) {
    engine::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.Set(x, y, {red, static_cast<std::uint8_t>(x * 9), static_cast<std::uint8_t>(y * 9), 255});
    return bitmap;
}

class UtilitiesDemoSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* assets = std::getenv("SNORTLOCK_ASSETS_DIR");
        ASSERT_NE(assets, nullptr);
        // The process id keeps runs side by side apart. Clearing the folder first matters because
        // an image left in it could be taken for a cached one on the first start.
        root = fs::temp_directory_path() / ("kit-utilities-demo-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "backend/files/ads");
        ASSERT_TRUE(engine::ImageCodec::WritePng(Picture(32, 5, 200), (root / "backend/files/ads/banner.png").string()));
        ASSERT_TRUE(engine::ImageCodec::WritePng(Picture(9, 16, 40), (root / "backend/files/ads/interstitial.png").string()));
        engine::Application::Configure("Snortlock", "1.0", (root / "cache").string(), (root / "data").string());
        engine::Assets::SetRoot(assets);
        engine::SceneManager::SetSceneFolder(std::string(assets) + "/scenes");
    }
    void TearDown() override {
        // Building a FrameRenderer changes the process-wide Screen size, so it is put back for the
        // tests that follow.
        engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight);
        fs::remove_all(root);
    }

    // One start of the demo against the server: frames until its screenshot is written.
    UtilitiesDemoManager* RunDemo(engine::Runtime& runtime, engine::FrameRenderer& renderer, const std::string& base) {
        renderer.Capture().SetFolder((root / "shots").string());
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow("UtilitiesDemo"));
        auto* demo = runtime.FindObjectOfType<UtilitiesDemoManager>();
        if (!demo) return nullptr;
        // Set after the load but before the first Step, so code that runs during the load does not
        // see this address.
        demo->baseUrl = base;
        // The deadline uses real time because the runtime's clock is virtual, while the downloads
        // take real time. The short sleep below leaves the server room to answer.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (renderer.ScreenshotsWritten() == 0 && std::chrono::steady_clock::now() < deadline) {
            runtime.Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(renderer.ScreenshotsWritten(), 1u);
        return demo;
    }

    // With the error code passed in, a missing folder gives an empty list instead of an exception.
    // The order of the names is unspecified.
    std::vector<std::string> Shots() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(root / "shots", error)) names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path root;
};

// Downloaded, shown and cached on the first start; after a restart, with the server gone, the
// same images come from the device. Each start leaves a screenshot named by the pattern.
TEST_F(UtilitiesDemoSceneTest, ShowsDownloadedImagesThenTheCachedOnesAfterARestart) {
    auto backend = snortlock::testsupport::ServeBackend((root / "backend").string(), 0);
    {
        engine::Runtime runtime{engine::Runtime::Options{.virtualClock = true}};
        engine::FrameRenderer renderer(runtime, 108, 192);
        auto* demo = RunDemo(runtime, renderer, backend.url);
        ASSERT_NE(demo, nullptr);
        for (const auto& label : demo->sourceLabels) EXPECT_EQ(label->text, "downloaded and cached");
        ASSERT_NE(demo->images[0]->sprite, nullptr);
        EXPECT_EQ(demo->images[0]->sprite->texture->Pixels().pixels, Picture(32, 5, 200).pixels);
        EXPECT_NE(demo->utilitiesLabel->text.find("(XII)CCCXLV"), std::string::npos);
        // Let the queued writes finish (the images arrive, and are queued, in either order).
        const std::string host = "http___127_0_0_1_" + backend.url.substr(backend.url.rfind(':') + 1);
        // The expected name is the image's address with each character other than a letter or
        // digit turned into an underscore. With port 8080 the banner becomes
        // http___127_0_0_1_8080_files_ads_banner_png.
        const fs::path files[] = {root / "data" / (host + "_files_ads_banner_png"),
                                  root / "data" / (host + "_files_ads_interstitial_png")};
        auto written = [&] { return fs::exists(files[0]) && fs::exists(files[1]); };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!written() && std::chrono::steady_clock::now() < deadline) {
            runtime.Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(written());
    }
    backend.process.reset();

    engine::Runtime runtime{engine::Runtime::Options{.virtualClock = true}};
    engine::FrameRenderer renderer(runtime, 108, 192);
    // The address must stay the same as in the first start, since the cached file names are built
    // from it.
    auto* demo = RunDemo(runtime, renderer, backend.url);
    ASSERT_NE(demo, nullptr);
    for (const auto& label : demo->sourceLabels) EXPECT_EQ(label->text, "from the device cache");
    ASSERT_NE(demo->images[1]->sprite, nullptr);
    EXPECT_EQ(demo->images[1]->sprite->texture->Pixels().pixels, Picture(9, 16, 40).pixels);

    const auto shots = Shots();
    // Both starts write into one folder, so two files also show that the second name did not
    // replace the first.
    ASSERT_EQ(shots.size(), 2u);
    for (const std::string& name : shots)
        EXPECT_TRUE(testsupport::HasShape(name, "Snortlock_LinuxDesktop(1080x1920)_####-##-##-##-##-##-###.png")) << name;
}

}  // namespace
