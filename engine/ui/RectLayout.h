#pragma once
#include "engine/render/Geometry.h"

namespace engine {

// Where a UI element lies: its rectangle in its own local space (y up, origin at the pivot)
// and the map from that space to target pixels (y down).
struct RectLayout {
    Rect rect;
    Matrix2D matrix;

    // Maps the element's box (top-left at 0, 0, y down, rect.width x rect.height) to pixels:
    // the space images and text are painted in.
    Matrix2D BoxMatrix() const { return matrix * Matrix2D{1, 0, 0, -1, rect.x, rect.YMax()}; }
    Rect Box() const { return {0, 0, rect.width, rect.height}; }
    // The pixel point in box coordinates.
    Vector2 ToBox(Vector2 pixel) const { return BoxMatrix().Inverse().Apply(pixel); }
    // False for a box collapsed to nothing (scaled to zero, say), which covers no pixel.
    bool Contains(Vector2 pixel) const;
    // The box centre in pixels.
    Vector2 Center() const { return BoxMatrix().Apply({rect.width * 0.5f, rect.height * 0.5f}); }
    // Axis-aligned pixel bounds of the (possibly rotated) box.
    Rect PixelBounds() const;
};

}  // namespace engine
