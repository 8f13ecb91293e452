/*
 * Opens an SDL window, passes its input to the EventSystem, KeyShortcut and Runtime, and copies
 * finished frames onto the screen. Open must succeed first; after that the frame loop calls
 * PollEvents and Present. SyncSize ties the two directions together: it resizes the renderer's
 * frame to the window's output and records the pixels per point, so that pointer positions reach
 * the EventSystem in frame pixels. The destructor releases the SDL objects.
 */
#include "engine/window/Window.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/KeyShortcut.h"
#include "engine/window/FrameRenderer.h"
#include "engine/window/WindowFit.h"

namespace engine {

namespace {

constexpr int MousePointer = 0;

// SDL finger ids are 64 bits wide. The remainder makes them fit an int and the added 1 keeps them
// off the mouse's 0: finger 0 becomes 1, finger 2000005 becomes 6.
int TouchPointer(SDL_FingerID finger) { return static_cast<int>(finger % 1000000) + 1; }

// Sets `out` only when it returns true, so callers must test the result before using the key.
bool EditingKey(SDL_Keycode key, KeyCode& out) {
    switch (key) {
    case SDLK_BACKSPACE: out = KeyCode::Backspace; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out = KeyCode::Return; return true;
    case SDLK_ESCAPE: out = KeyCode::Escape; return true;
    case SDLK_TAB: out = KeyCode::Tab; return true;
    case SDLK_DELETE: out = KeyCode::Delete; return true;
    default: return false;
    }
}

}  // namespace

Window::Window(Runtime& runtime, FrameRenderer& renderer) : runtime_(runtime), renderer_(renderer) {}

// The texture belongs to the renderer and the renderer to the window, hence this order. The video
// subsystem is quit only with a window, because a failed Open has already quit it.
Window::~Window() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) {
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// Returns an empty string on success, otherwise the problem, which is also logged. Each failing
// step undoes the earlier ones before returning.
std::string Window::Open(const std::string& title, int width, int height, bool fitDisplay) {
    // The frame loop takes SIGINT and SIGTERM itself, so that every mode stops the same way.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    auto fail = [](std::string problem) {
        Log::Error("Window -> " + problem);
        return problem;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no display: ") + SDL_GetError());
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // SDL can fall back to a driver that shows nothing on a screen. That counts as a failure
    // unless SDL_VIDEODRIVER names that very driver.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        const char* display = std::getenv("DISPLAY");
        return fail("no display could be opened" + (display ? " at DISPLAY=" + std::string(display) : std::string()) +
                    " (only SDL's '" + driver + "' driver started)");
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window_) {
        std::string problem = std::string("could not create the window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(problem);
    }
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer_) {
        // The error text is taken before the cleanup, since further SDL calls may replace it.
        std::string problem = std::string("could not create a renderer: ") + SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(problem);
    }
    Place(width, height, fitDisplay);
    SDL_ShowWindow(window_);
    // The window manager tells the size of its frame once the window is shown.
    SDL_PumpEvents();
    Place(width, height, fitDisplay);
    SDL_RendererInfo info;
    // Read back from the renderer, because the software fallback is created without asking for
    // vsync.
    vsync_ = SDL_GetRendererInfo(sdlRenderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    SDL_StartTextInput();
    SyncSize();
    return {};
}

// Leaves the window as it is when the display's usable area is unknown; unknown borders only fall
// back to the defaults.
void Window::Place(int width, int height, bool fit) {
    SDL_Rect usable;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
    WindowBorders borders;
    if (SDL_GetWindowBordersSize(window_, &borders.top, &borders.left, &borders.bottom, &borders.right) != 0)
        borders = {};
    RectInt box = FitWindow({usable.x, usable.y, usable.w, usable.h}, borders, width, height, fit);
    SDL_SetWindowSize(window_, box.width, box.height);
    SDL_SetWindowPosition(window_, box.x, box.y);
}

void Window::SyncSize() {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph);
    SDL_GetWindowSize(window_, &ww, &wh);
    // An output 1080 pixels wide in a window of 540 points gives 2, so a mouse at x 100 lands on
    // pixel 200.
    pixelsPerPoint_ = ww > 0 ? float(pw) / float(ww) : 1;
    renderer_.Resize(pw, ph);
}

bool Window::PollEvents() {
    SDL_Event event;
    while (window_ && SDL_PollEvent(&event)) Handle(event);
    return !closed_;
}

// Without a current EventSystem, pointer and key input is dropped, while quitting, focus and size
// changes still take effect.
void Window::Handle(const SDL_Event& event) {
    EventSystem* events = EventSystem::current();
    Vector2 frame{float(renderer_.Frame().width), float(renderer_.Frame().height)};
    switch (event.type) {
    case SDL_QUIT:
        closed_ = true;
        runtime_.Quit();
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            closed_ = true;
            runtime_.Quit();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: runtime_.SetFocus(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: runtime_.SetFocus(false); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: SyncSize(); break;
        case SDL_WINDOWEVENT_LEAVE:
            if (events) events->PointerHover({-1, -1});
            break;
        default: break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: {
        // SDL's button and motion events keep `which` in the same place, so this one test serves
        // all three types. Without it a touch could arrive twice.
        if (event.button.which == SDL_TOUCH_MOUSEID || !events) break;  // touches arrive as finger events
        Vector2 p = event.type == SDL_MOUSEMOTION
                        ? Vector2{float(event.motion.x), float(event.motion.y)} * pixelsPerPoint_
                        : Vector2{float(event.button.x), float(event.button.y)} * pixelsPerPoint_;
        if (event.type == SDL_MOUSEMOTION) {
            if (mouseDown_) events->PointerMove(p, MousePointer);
            else events->PointerHover(p);
        } else if (event.button.button == SDL_BUTTON_LEFT) {
            mouseDown_ = event.type == SDL_MOUSEBUTTONDOWN;
            if (mouseDown_) events->PointerDown(p, MousePointer);
            else events->PointerUp(p, MousePointer);
        }
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        if (!events) break;
        // SDL gives finger positions as fractions of the window, so 0.5 across a 1080 pixel frame
        // is 540.
        Vector2 p{event.tfinger.x * frame.x, event.tfinger.y * frame.y};
        int id = TouchPointer(event.tfinger.fingerId);
        if (event.type == SDL_FINGERDOWN) events->PointerDown(p, id);
        else if (event.type == SDL_FINGERUP) events->PointerUp(p, id);
        else events->PointerMove(p, id);
        break;
    }
    case SDL_TEXTINPUT:
        if (events) events->TextInput(event.text.text);
        break;
    case SDL_KEYDOWN: {
        KeyCode key;
        if (!events) break;
        // While typing, only editing keys pass and shortcuts stay off, so typing an L cannot press
        // a button. Repeats count here, letting a held Backspace go on deleting; for shortcuts
        // they are dropped, so holding a key presses once.
        if (events->Typing()) {
            if (EditingKey(event.key.keysym.sym, key)) events->KeyDown(key);
        } else if (event.key.repeat == 0) {
            KeyShortcut::Press(SDL_GetKeyName(event.key.keysym.sym));
        }
        break;
    }
    default:
        break;
    }
}

void Window::Present(const Bitmap& frame) {
    if (!window_ || frame.Empty()) return;
    // The texture is reused until the frame size changes. After a failed creation it stays null,
    // so the next call tries again.
    if (!texture_ || textureWidth_ != frame.width || textureHeight_ != frame.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                     frame.height);
        textureWidth_ = frame.width, textureHeight_ = frame.height;
        if (!texture_) {
            Log::Error(std::string("Window -> Could not create the frame texture: ") + SDL_GetError());
            return;
        }
    }
    // The pitch is in bytes, four per RGBA pixel: 2160 for a 540 pixel row.
    SDL_UpdateTexture(texture_, nullptr, frame.pixels.data(), frame.width * 4);
    SDL_RenderClear(sdlRenderer_);
    // Null rectangles stretch the whole texture over the whole output, so a frame of another size
    // still fills the window.
    SDL_RenderCopy(sdlRenderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(sdlRenderer_);
}

}  // namespace engine
