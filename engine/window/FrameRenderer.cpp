/*
 * Produces the game's frame in one bitmap, driven by a hook on the runtime's Render phase that
 * lives as long as the renderer. Each frame is cleared, drawn by the canvases, run through the
 * image hooks and then offered to the screen capture, so screenshots include the hooks' effects.
 */
#include "engine/window/FrameRenderer.h"

#include <utility>

#include "engine/scene/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "engine/window/IRenderImageHook.h"

namespace engine {

namespace {
FrameRenderer* current = nullptr;
}

FrameRenderer::FrameRenderer(Runtime& runtime, int width, int height) : runtime_(runtime), painter_(frame_) {
    Resize(width, height);
    hookId_ = runtime_.AddFrameHook(FramePhase::Render, [this] { Render(); });
    current = this;
}

FrameRenderer::~FrameRenderer() {
    runtime_.RemoveFrameHook(hookId_);
    // A renderer created later may have taken the slot, which must then stay.
    if (current == this) current = nullptr;
}

FrameRenderer* FrameRenderer::Current() { return current; }

void FrameRenderer::Resize(int width, int height) {
    Screen::SetSize(width, height);
    // Compares with what Screen stored, not with the arguments, so the bitmap follows Screen's
    // size.
    if (frame_.width == Screen::width() && frame_.height == Screen::height()) return;
    frame_ = Bitmap(Screen::width(), Screen::height());
    painter_.ResetClip();
}

void FrameRenderer::Render() {
    painter_.ResetClip();
    painter_.Clear(clearColor);
    Canvas::DrawAll(painter_);
    RunImageHooks();
    if (capture_.Pending()) screenshotsWritten_ += capture_.OnFrameRendered(frame_).size();
    ++framesRendered_;
}

void FrameRenderer::RunImageHooks() {
    for (Component* component : runtime_.FindObjectsOfType<Component>()) {
        auto* hook = dynamic_cast<IRenderImageHook*>(component);
        if (!hook || !component->isActiveAndEnabled()) continue;
        // Allocated at the first active hook, so games without hooks keep one bitmap.
        if (scratch_.width != frame_.width || scratch_.height != frame_.height) scratch_ = Bitmap(frame_.width, frame_.height);
        hook->OnRenderImage(frame_, scratch_);
        // The output becomes the next hook's input, and frame_ holds the final image when the loop
        // ends.
        std::swap(frame_, scratch_);
    }
}

}  // namespace engine
