#pragma once
#include "engine/render/Geometry.h"

namespace engine {

// The frame a window manager draws around a window's contents, in screen pixels.
struct WindowBorders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// Where a window's contents go on a display whose usable area (without panels and docks) is
// `usable`. With `fit`, the contents take the largest size of the shape width:height whose
// window, borders included, fits the usable area; otherwise they keep width x height. Either
// way the window is centred, and its title bar never starts above the usable area.
RectInt FitWindow(RectInt usable, WindowBorders borders, int width, int height, bool fit);

}  // namespace engine
