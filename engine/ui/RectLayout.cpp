/*
 * Hit-tests a box by taking the pixel back through BoxMatrix, and finds its pixel bounds by taking
 * the corners forward through it.
 */
#include "engine/ui/RectLayout.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool RectLayout::Contains(Vector2 pixel) const {
    Matrix2D m = BoxMatrix();
    float det = m.Determinant();
    if (det == 0 || !std::isfinite(det)) return false;
    Vector2 p = m.Inverse().Apply(pixel);
    // Half-open ranges: in a box 100 wide x = 0 is inside and x = 100 is not.
    return p.x >= 0 && p.y >= 0 && p.x < rect.width && p.y < rect.height;
}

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
