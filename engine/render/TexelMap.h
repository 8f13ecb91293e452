#pragma once
#include "engine/render/Geometry.h"
#include "engine/render/Sprite.h"

#include <cmath>
#include <cstdint>

namespace engine {

// Piecewise-linear map from one local axis to texel coordinates: one piece for a simple
// image, three for a sliced one (border, stretched middle, border).
struct AxisMap {
    struct Piece {
        float from, to, texel, scale;
    };
    Piece pieces[3]{};
    int count = 0;

    void Add(float from, float to, float texelFrom, float texelTo) {
        if (to <= from) return;
        pieces[count++] = {from, to, texelFrom, (texelTo - texelFrom) / (to - from)};
    }
    float Map(float u) const {
        int i = 0;
        while (i + 1 < count && u >= pieces[i].to) ++i;
        const Piece& p = pieces[i];
        return p.texel + (u - p.from) * p.scale;
    }
    // 16.16 fixed point; bilinear sampling reads the texel centres around the point.
    std::int32_t Fixed(float u, bool bilinear) const {
        float t = Map(u) - (bilinear ? 0.5f : 0.0f);
        return static_cast<std::int32_t>(std::floor(t * 65536.0f));
    }

    static AxisMap Stretch(float from, float to, float texelFrom, float texelTo) {
        AxisMap m;
        m.Add(from, to, texelFrom, texelTo);
        return m;
    }
    // Borders keep `scale` local units per texel, shrunk together when they do not fit.
    static AxisMap Sliced(float from, float to, float texelFrom, float texelTo, float borderLo, float borderHi, float scale) {
        float length = to - from;
        float lo = borderLo * scale, hi = borderHi * scale;
        if (lo + hi > length && lo + hi > 0) {
            float k = length / (lo + hi);
            lo *= k, hi *= k;
        }
        AxisMap m;
        m.Add(from, from + lo, texelFrom, texelFrom + borderLo);
        m.Add(from + lo, to - hi, texelFrom + borderLo, texelTo - borderHi);
        m.Add(to - hi, to, texelTo - borderHi, texelTo);
        if (m.count == 0) m.Add(from, to, texelFrom, texelTo);
        return m;
    }
};

// The visible sector of a radial 360 fill, in coordinates relative to the rectangle's centre
// and normalised by its size (so a quarter is exactly one quadrant of any rectangle).
struct RadialMask {
    Vector2 centre, invSize, start, end;
    float direction = 1;  // +1 clockwise on screen (y down), -1 counter-clockwise
    bool moreThanHalf = false;

    static RadialMask Make(const Rect& rect, int origin, float amount, bool clockwise) {
        static const Vector2 starts[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};  // bottom, right, top, left
        RadialMask m;
        m.centre = {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
        m.invSize = {rect.width > 0 ? 1 / rect.width : 0, rect.height > 0 ? 1 / rect.height : 0};
        m.start = starts[((origin % 4) + 4) % 4];
        m.direction = clockwise ? 1.0f : -1.0f;
        float angle = amount * 6.2831853f * m.direction;
        float cs = std::cos(angle), sn = std::sin(angle);
        m.end = {m.start.x * cs - m.start.y * sn, m.start.x * sn + m.start.y * cs};
        m.moreThanHalf = amount > 0.5f;
        return m;
    }
    // Positive when b lies clockwise-wards of a (in the fill direction).
    float Turn(Vector2 a, Vector2 b) const { return (a.x * b.y - a.y * b.x) * direction; }
    bool Contains(float u, float v) const {
        Vector2 p{(u - centre.x) * invSize.x, (v - centre.y) * invSize.y};
        if (!moreThanHalf) return Turn(start, p) >= 0 && Turn(p, end) > 0;
        return !(Turn(end, p) >= 0 && Turn(p, start) > 0);
    }
};

}  // namespace engine
