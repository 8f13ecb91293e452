/*
 * Feeds hand-made SDL events to a Window and checks what they cause further on: button clicks,
 * field text, focus and quit state. The fixture builds a 100x100 scene with one button that counts
 * its clicks. A test queues events with Push, and nothing is expected of them until PollEvents has
 * run. Environment variables and the Screen size outlive a single test, so what one test sets can
 * reach the next. The last test does without the fixture because it needs an Open that fails.
 */
#include "engine/window/Window.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "engine/scene/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/KeyShortcut.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/window/FrameRenderer.h"

namespace engine {
namespace {

// Runs on SDL's dummy video driver: a real SDL window and event queue without a display.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before Open, because SDL reads the variable when its video subsystem starts.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(window.Open("test", 100, 100), "");
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
        // Same size as the window, so canvas units and window pixels are one to one. The 50x50
        // button in the middle then spans 25 to 75 on both axes.
        canvas->referenceResolution = {100, 100};
        auto* object = GameObject::Create("Button", &canvas->gameObject());
        object->AddComponent<Image>()->rectTransform()->sizeDelta = {50, 50};
        button = object->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
    }
    // The size is static state and would otherwise carry over into later tests.
    void TearDown() override { Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight); }

    // SDL copies the event into its queue, so callers may pass locals. A result of 1 means queued;
    // 0 would mean filtered out, and a negative value an error.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
    static void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x, e.button.y = y;
        Push(e);
    }
    static void WindowEvent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        Push(e);
    }

    // Declaration order matters: the renderer refers to the runtime and the window to both, so
    // they are built in this order and destroyed in reverse.
    Runtime runtime{Runtime::Options{.virtualClock = true}};
    FrameRenderer renderer{runtime, 100, 100};
    Window window{runtime, renderer};
    EventSystem* events = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(WindowTest, MouseClicksReachTheEventSystem) {
    Mouse(SDL_MOUSEBUTTONDOWN, 50, 50);
    Mouse(SDL_MOUSEBUTTONUP, 50, 50);
    Mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
    Mouse(SDL_MOUSEBUTTONUP, 5, 5);
    // One call handles all four queued events. The pair at (50, 50) hits the button and the pair
    // at (5, 5) misses it, hence one click.
    EXPECT_TRUE(window.PollEvents());
    EXPECT_EQ(clicks, 1);
    runtime.Step(1.0 / 60);
    window.Present(renderer.Frame());
}

TEST_F(WindowTest, TouchesAreTapsAtTheirPlaceOnTheFrame) {
    for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
        SDL_Event e{};
        e.type = type;
        // Down and up carry the same finger id, which makes them one touch.
        e.tfinger.fingerId = 7;
        e.tfinger.x = 0.5f, e.tfinger.y = 0.6f;  // normalised: pixel (50, 60), on the button
        Push(e);
    }
    // The mouse events SDL makes up from touches are not taps of their own.
    SDL_Event synthetic{};
    synthetic.type = SDL_MOUSEBUTTONDOWN;
    // This mark stays set for both the press and the release. If they counted as a tap, clicks
    // would be 2.
    synthetic.button.which = SDL_TOUCH_MOUSEID;
    synthetic.button.button = SDL_BUTTON_LEFT;
    synthetic.button.x = synthetic.button.y = 50;
    Push(synthetic);
    synthetic.type = SDL_MOUSEBUTTONUP;
    Push(synthetic);
    window.PollEvents();
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowTest, TypedTextGoesToTheFocusedField) {
    auto* input = GameObject::Create("Input", button->gameObject().parent());
    input->AddComponent<Image>();
    auto* field = input->AddComponent<InputField>();
    events->Click(*input);
    ASSERT_TRUE(field->isFocused());
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "hi");
    Push(text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    Push(key);
    window.PollEvents();
    // Typing "hi" and then one backspace leaves "h", so text and key events must both arrive, and
    // in the order queued.
    EXPECT_EQ(field->text(), "h");
}

TEST_F(WindowTest, FocusChangesReachTheRuntimeAndClosingQuits) {
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // Polled after each change, since a single poll for both would show only the final state.
    window.PollEvents();
    EXPECT_FALSE(runtime.hasFocus());
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    window.PollEvents();
    EXPECT_TRUE(runtime.hasFocus());
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(window.PollEvents());
    EXPECT_TRUE(runtime.quitRequested());
}

TEST_F(WindowTest, AShortcutKeyPressesItsButtonOnlyWhileATapWouldReachIt) {
    button->gameObject().AddComponent<KeyShortcut>()->key = "l";
    // Queues a key-down with no key-up, so the press alone has to trigger the shortcut.
    auto key = [](SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        Push(e);
    };
    key(SDLK_l);
    key(SDLK_n);
    window.PollEvents();
    EXPECT_EQ(clicks, 1) << "L presses the button, N nothing";

    // A panel over the button takes the key's press away from it, as it takes a tap.
    auto* panel = GameObject::Create("Panel", button->gameObject().parent());
    // As large as the whole canvas, so it covers the button completely.
    panel->AddComponent<Image>()->rectTransform()->sizeDelta = {100, 100};
    key(SDLK_l);
    window.PollEvents();
    EXPECT_EQ(clicks, 1);
    // Out of the way again, so that the next check depends on the selected field and not on the
    // panel.
    panel->SetActive(false);

    // While a text field is selected the keys are its typing.
    auto* field = GameObject::Create("Field", button->gameObject().parent());
    field->AddComponent<Image>()->rectTransform()->sizeDelta = {10, 10};
    field->AddComponent<InputField>();
    events->SetSelectedGameObject(field);
    key(SDLK_l);
    window.PollEvents();
    EXPECT_EQ(clicks, 1);
}

// SDL quietly falls back to its offscreen driver when the X server is gone; a run that
// shows nothing must say so instead.
TEST(WindowWithoutDisplay, ADeadDisplayIsReportedNotReplacedByAnInvisibleWindow) {
    // The fixture's SetUp leaves the dummy driver set for the whole process, and with it Open
    // would succeed here. The Wayland variable goes too, so that SDL is left with the X display
    // named below.
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", ":97", 1);
    Runtime runtime{Runtime::Options{.virtualClock = true}};
    FrameRenderer renderer{runtime, 100, 100};
    Window window{runtime, renderer};
    std::string problem = window.Open("test", 100, 100);
    EXPECT_NE(problem, "");
    EXPECT_FALSE(window.IsOpen());
    unsetenv("DISPLAY");
}

}  // namespace
}  // namespace engine
