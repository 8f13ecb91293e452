/*
 * Keeps the frame size and an optional safe area in variables shared by all callers.
 */
#include "engine/ui/Screen.h"

#include <algorithm>

namespace engine {

namespace {
int screenWidth = Screen::DefaultWidth;
int screenHeight = Screen::DefaultHeight;
std::optional<Rect> safeAreaOverride;
}  // namespace

int Screen::width() { return screenWidth; }
int Screen::height() { return screenHeight; }
// The default is computed on each call and so follows SetSize; an override stays as it was set.
Rect Screen::safeArea() { return safeAreaOverride.value_or(Rect{0, 0, float(screenWidth), float(screenHeight)}); }

void Screen::SetSafeArea(std::optional<Rect> area) { safeAreaOverride = area; }

void Screen::SetSize(int width, int height) {
    screenWidth = std::max(1, width);
    screenHeight = std::max(1, height);
}

}  // namespace engine
