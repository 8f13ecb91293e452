#include "engine/ui/RectLayout.h"

#include <algorithm>

namespace engine {

Rect RectLayout::PixelBounds() const {
    Matrix2D m = BoxMatrix();
    Vector2 corners[4] = {m.Apply({0, 0}), m.Apply({rect.width, 0}), m.Apply({0, rect.height}),
                          m.Apply({rect.width, rect.height})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vector2& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
