/*
 * Captures a frame through the screenshot component and checks the file it leaves. A test calls
 * Capture, then one Step of the virtual-clock runtime must produce the PNG, provided a
 * FrameRenderer exists; without one, a log line is expected and no file.
 */
#include "kit/Screen Capture/Scripts/ScreenCapturer.h"
#include "tests/utilities/TextShape.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Screen.h"
#include "engine/window/FrameRenderer.h"

using Tessarin::ScreenCapture::ScreenCapturer;
namespace fs = std::filesystem;

namespace {

class ScreenCapturerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent test processes apart, and the removal below clears what
        // an earlier process with the same id left.
        folder = fs::temp_directory_path() / ("kit-screen-capturer-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        engine::Application::Configure("Snortlock", "1.0", (folder / "cache").string(), (folder / "data").string());
    }
    void TearDown() override {
        // Creating a renderer changes the global screen size, so the default is put back for the
        // tests that follow.
        engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight);
        fs::remove_all(folder);
    }
    std::vector<fs::path> Shots() const {
        std::vector<fs::path> files;
        std::error_code error;
        // With an error code, a folder that was never made gives an empty list instead of an
        // exception.
        for (const auto& entry : fs::directory_iterator(folder / "shots", error)) files.push_back(entry.path());
        return files;
    }

    fs::path folder;
    engine::Runtime runtime{engine::Runtime::Options{.virtualClock = true}};
};

TEST_F(ScreenCapturerTest, WritesTheNextFrameNamedByProductDeviceSizeAndTime) {
    engine::FrameRenderer renderer(runtime, 6, 4);
    renderer.clearColor = {20, 40, 60, 255};
    renderer.Capture().SetFolder((folder / "shots").string());
    auto* capturer = engine::GameObject::Create("Capturer")->AddComponent<ScreenCapturer>();
    capturer->device = "Pixel/7";  // a label cannot make a folder of its own
    capturer->Capture("1080x1920");
    runtime.Step(1.0 / 60);

    const auto shots = Shots();
    ASSERT_EQ(shots.size(), 1u);
    const std::string name = shots[0].filename().string();
    // The size in the name is the label passed to Capture; the image itself is 6x4.
    EXPECT_TRUE(testsupport::HasShape(name, "Snortlock_Pixel_7(1080x1920)_####-##-##-##-##-##-###.png")) << name;
    auto image = engine::ImageCodec::DecodeFile(shots[0].string());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 6);
    // Nothing is drawn, so the pixel keeps the clear colour, and PNG is lossless, so it compares
    // exactly.
    EXPECT_EQ(image->At(3, 2), (engine::Color32{20, 40, 60, 255}));
}

TEST_F(ScreenCapturerTest, WithoutRenderedFramesItSaysSo) {
    engine::LogCapture log;
    auto* capturer = engine::GameObject::Create("Capturer")->AddComponent<ScreenCapturer>();
    capturer->Capture("1x1");
    runtime.Step(1.0 / 60);
    EXPECT_TRUE(log.Contains("ScreenCapturer -> No frames are rendered; no screenshot for Snortlock_("));
    EXPECT_TRUE(Shots().empty());
}

}  // namespace
