#pragma once
#include <optional>

#include "engine/render/Geometry.h"

namespace engine {

// The size of the frame the game draws, in pixels (the window's drawable size, or the
// headless frame). Canvases scale their reference resolution to it.
class Screen {
public:
    static constexpr int DefaultWidth = 540, DefaultHeight = 960;

    static int width();
    static int height();
    // Pixels, y down; the whole screen on this platform (no notches) unless one is set.
    static Rect safeArea();
    // Simulates a device with cut-outs; nullopt gives the whole screen back.
    static void SetSafeArea(std::optional<Rect> area);
    // Sizes below one pixel are raised to one.
    static void SetSize(int width, int height);
};

}  // namespace engine
