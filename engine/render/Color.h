/*
 * Converts colours between floats in 0..1 and bytes, and tints one byte colour by another.
 */
#pragma once
#include "engine/core/Math.h"
#include "engine/render/Bitmap.h"

#include <algorithm>
#include <cmath>

namespace engine {

inline std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
inline Color32 ToColor32(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
inline Color ToColor(Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

// Component-wise product of two straight-alpha colours (tinting).
inline Color32 Multiply(Color32 x, Color32 y) {
    // Adding 127 rounds to nearest: 100 * 130 = 13000 gives 51, where plain division would give
    // 50.
    auto m = [](int p, int q) { return static_cast<std::uint8_t>((p * q + 127) / 255); };
    return {m(x.r, y.r), m(x.g, y.g), m(x.b, y.b), m(x.a, y.a)};
}

}  // namespace engine
