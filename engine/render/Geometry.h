#pragma once
#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

// A rectangle in y-down coordinates: (x, y) is the top-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    bool Contains(Vector2 p) const { return p.x >= x && p.x < XMax() && p.y >= y && p.y < YMax(); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Integer pixel rectangle, half-open: [x, x + width) x [y, y + height).
struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
    int XMax() const { return x + width; }
    int YMax() const { return y + height; }
    bool Empty() const { return width <= 0 || height <= 0; }
    RectInt Intersect(const RectInt& o) const {
        int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        int x1 = std::min(XMax(), o.XMax()), y1 = std::min(YMax(), o.YMax());
        return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    friend bool operator==(const RectInt&, const RectInt&) = default;
};

// 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty). Maps a widget's local space to pixels.
struct Matrix2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Matrix2D Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Matrix2D Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Clockwise on screen for positive degrees (y points down).
    static Matrix2D Rotation(float degrees) {
        float r = degrees * 3.14159265358979f / 180.0f;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // (*this) * o: applies o first, then this.
    Matrix2D operator*(const Matrix2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    float Determinant() const { return a * d - b * c; }
    bool IsTranslation() const { return a == 1 && b == 0 && c == 0 && d == 1; }
    bool IsAxisAligned() const { return b == 0 && c == 0; }
    // Identity-like zero map when singular, so a collapsed widget draws nothing instead of NaNs.
    Matrix2D Inverse() const {
        float det = Determinant();
        if (det == 0 || !std::isfinite(det)) return {0, 0, 0, 0, 0, 0};
        float id = 1.0f / det;
        Matrix2D r{d * id, -b * id, -c * id, a * id, 0, 0};
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }
};

}  // namespace engine
