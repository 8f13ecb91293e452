/*
 * Works out where a window's contents go on a display: the borders come off the usable area to
 * give the room, the size is fitted to that room if asked, and the outer window is centred before
 * the borders are added back.
 */
#include "engine/window/WindowFit.h"

#include <algorithm>

namespace engine {

RectInt FitWindow(RectInt usable, WindowBorders borders, int width, int height, bool fit) {
    int roomWidth = usable.width - borders.left - borders.right;
    int roomHeight = usable.height - borders.top - borders.bottom;
    if (fit && width > 0 && height > 0 && roomWidth > 0 && roomHeight > 0) {
        // Height first, then narrowed to the room: whole pixels, never wider than the shape.
        long long fittedHeight = std::min<long long>(roomHeight, static_cast<long long>(roomWidth) * height / width);
        // Room 1000 x 900, shape 1600 x 900: height min(900, 562) = 562, width 562 * 1600 / 900 =
        // 999.
        int fittedWidth = static_cast<int>(fittedHeight * width / height);
        height = static_cast<int>(fittedHeight);
        width = fittedWidth;
    }
    int outerWidth = width + borders.left + borders.right;
    int outerHeight = height + borders.top + borders.bottom;
    int x = usable.x + (usable.width - outerWidth) / 2;
    // Only y is clamped: a window that is too tall runs over at the bottom, one too wide at both
    // sides.
    int y = std::max(usable.y, usable.y + (usable.height - outerHeight) / 2);
    return {x + borders.left, y + borders.top, width, height};
}

}  // namespace engine
