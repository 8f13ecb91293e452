/*
 * Helpers that make bitmaps easy to compare and sprites easy to draw in the rendering tests. One
 * compares colours with a tolerance, one turns a bitmap into text, and one prepares a basic sprite
 * draw.
 */
#pragma once
#include "engine/render/Bitmap.h"
#include "engine/render/ImageDraw.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace engine::test {

// A difference equal to the tolerance still passes, and one channel out of range fails the whole
// colour. Channels are cast to int because bytes would print as characters.
inline ::testing::AssertionResult Near(Color32 actual, Color32 expected, int tolerance = 1) {
    auto off = [&](int a, int e) { return std::abs(a - e) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) || off(actual.a, expected.a))
        return ::testing::AssertionFailure() << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b)
                                             << "," << int(actual.a) << ") expected (" << int(expected.r) << ","
                                             << int(expected.g) << "," << int(expected.b) << "," << int(expected.a) << ")";
    return ::testing::AssertionSuccess();
}

// One character per pixel: '#' where alpha (or `channel`) is above half, '.' elsewhere.
inline std::string Picture(const Bitmap& b, int channel = 3) {
    std::string s;
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) s += b.Row(y)[x * 4 + channel] > 127 ? '#' : '.';
        s += '\n';
    }
    return s;
}

// The whole sprite over `rect`, untransformed.
inline ImageDraw SpriteDraw(const Sprite& sprite, Rect rect) {
    ImageDraw d;
    // Only the address is kept, so the sprite must outlive the draw; do not pass a temporary.
    d.sprite = &sprite;
    d.rect = rect;
    return d;
}

}  // namespace engine::test
