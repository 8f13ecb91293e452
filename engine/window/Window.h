#pragma once
#include <string>

#include "engine/render/Bitmap.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace engine {

class FrameRenderer;
class Runtime;

// An SDL2 window that shows the rendered frame and feeds the UI: mouse and touch become
// pointer events of the event system, typed text and editing keys go to the selected field,
// focus changes reach the runtime, and closing the window quits. Resizing resizes the frame,
// so canvases rescale to the new size.
class Window {
public:
    Window(Runtime& runtime, FrameRenderer& renderer);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Empty when the window is open, else what stopped it (also logged). SDL's stand-in
    // drivers that show nothing ("offscreen", "dummy") count as no display unless
    // SDL_VIDEODRIVER names them. The window is centred on the display's usable area; with
    // `fitDisplay` its contents take the largest size of the shape width:height that fits
    // there, title bar included, else they are width x height.
    std::string Open(const std::string& title, int width, int height, bool fitDisplay = false);
    bool IsOpen() const { return window_ != nullptr; }
    // Whether the presented frame waits for the display's refresh.
    bool VSync() const { return vsync_; }

    // Handles every pending event; false once the window was closed.
    bool PollEvents();
    void Present(const Bitmap& frame);

private:
    void Handle(const SDL_Event& event);
    void SyncSize();
    void Place(int width, int height, bool fit);

    Runtime& runtime_;
    FrameRenderer& renderer_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    float pixelsPerPoint_ = 1;  // drawable pixels per window coordinate (high-DPI screens)
    bool vsync_ = false;
    bool closed_ = false;
    bool mouseDown_ = false;
};

}  // namespace engine
