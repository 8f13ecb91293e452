#pragma once
#include "engine/render/Bitmap.h"
#include "engine/render/Painter.h"
#include "engine/render/ScreenCapture.h"

namespace engine {

class Runtime;

// Draws each frame into a bitmap from the runtime's Render phase: clears it, draws the root
// canvases, passes it through the after-render image hooks and hands it to the screenshot
// queue. The window or the headless runner then shows or keeps the result.
class FrameRenderer {
public:
    FrameRenderer(Runtime& runtime, int width, int height);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // The renderer of the running game, or nullptr.
    static FrameRenderer* Current();

    // Also sets the Screen size, so canvases rescale on the next frame.
    void Resize(int width, int height);
    void Render();

    const Bitmap& Frame() const { return frame_; }
    ScreenCapture& Capture() { return capture_; }
    std::uint64_t FramesRendered() const { return framesRendered_; }
    std::uint64_t ScreenshotsWritten() const { return screenshotsWritten_; }

    Color32 clearColor{0, 0, 0, 255};

private:
    void RunImageHooks();

    Runtime& runtime_;
    int hookId_;
    Bitmap frame_;
    Bitmap scratch_;
    Painter painter_;
    ScreenCapture capture_;
    std::uint64_t framesRendered_ = 0;
    std::uint64_t screenshotsWritten_ = 0;
};

}  // namespace engine
