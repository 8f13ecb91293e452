/*
 * Steps a Runtime by hand and reads back what FrameRenderer drew: single pixels, counters and a
 * decoded screenshot. Each test builds a renderer on the fixture's runtime, adds canvases, images
 * and hooks as game objects, then calls Step, after which the frame can be read. The renderer also
 * sets the shared Screen size, so the fixture restores the default after each test.
 */
#include "engine/window/FrameRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/ImageCodec.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/window/IRenderImageHook.h"

namespace engine {
namespace {

// Adds `amount` to the red channel of every pixel and notes the red it was given.
class RedShift : public Component, public IRenderImageHook {
public:
    int amount = 0;
    // Not owned, and not checked for null: it must be set before the first Step that runs this
    // hook.
    std::vector<int>* seen = nullptr;
    void OnRenderImage(const Bitmap& source, Bitmap& destination) override {
        seen->push_back(source.At(0, 0).r);
        destination = source;
        // Pixels are four bytes each with red first, so a stride of 4 leaves green, blue and alpha
        // as copied.
        for (std::size_t i = 0; i < destination.pixels.size(); i += 4) destination.pixels[i] += amount;
    }
};

class FrameRendererTest : public ::testing::Test {
protected:
    void TearDown() override { Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight); }
    Runtime runtime{Runtime::Options{.virtualClock = true}};
};

TEST_F(FrameRendererTest, DrawsCanvasesThenRunsImageHooksInCreationOrder) {
    FrameRenderer renderer(runtime, 8, 4);
    EXPECT_EQ(Screen::width(), 8);
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    // A reference equal to the frame size makes one canvas unit one pixel.
    canvas->referenceResolution = {8, 4};
    auto* image = GameObject::Create("Back", &canvas->gameObject())->AddComponent<Image>();
    image->rectTransform()->Stretch();
    image->color = {10 / 255.0f, 0, 0, 1};

    std::vector<int> seen;
    auto* first = GameObject::Create("first")->AddComponent<RedShift>();
    auto* second = GameObject::Create("second")->AddComponent<RedShift>();
    auto* off = GameObject::Create("off")->AddComponent<RedShift>();
    first->amount = 1, second->amount = 100, off->amount = 50;
    first->seen = second->seen = off->seen = &seen;
    off->SetEnabled(false);

    runtime.Step(1.0 / 60);
    // The first hook sees 10 and makes it 11, the second sees 11 and makes it 111. The disabled
    // hook would have added a third entry and another 50.
    EXPECT_EQ(seen, (std::vector<int>{10, 11}));
    EXPECT_EQ(renderer.Frame().At(3, 2).r, 111);
    EXPECT_EQ(renderer.FramesRendered(), 1u);
}

TEST_F(FrameRendererTest, ResizingRescalesTheCanvasAndScreenshotsAreWritten) {
    FrameRenderer renderer(runtime, 540, 960);
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    auto* box = GameObject::Create("Box", &canvas->gameObject())->AddComponent<Image>();
    box->rectTransform()->sizeDelta = {540, 960};  // a quarter of the 1080x1920 reference
    renderer.clearColor = {0, 0, 0, 255};
    runtime.Step(1.0 / 60);
    // At half the reference size the box is 270 pixels wide and centred, covering columns 135 to
    // 404: 270 is inside, 100 outside.
    EXPECT_EQ(renderer.Frame().At(270, 480), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(renderer.Frame().At(100, 480), (Color32{0, 0, 0, 255}));

    renderer.Resize(1080, 1920);
    auto folder = std::filesystem::temp_directory_path() / ("frame-renderer-" + std::to_string(::getpid()));
    renderer.Capture().SetFolder(folder.string());
    std::filesystem::create_directories(folder);
    renderer.Capture().Request("shot.png");
    runtime.Step(1.0 / 60);
    auto shot = ImageCodec::DecodeFile((folder / "shot.png").string());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 1080);
    // At full scale the box covers columns 270 to 809. Column 300 would still be black had the
    // canvas kept its old scale.
    EXPECT_EQ(shot->At(300, 960), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(shot->At(260, 960), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(renderer.ScreenshotsWritten(), 1u);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace engine
