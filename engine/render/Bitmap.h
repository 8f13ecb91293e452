#pragma once
#include <cstdint>
#include <vector>

namespace engine {

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Color32&, const Color32&) = default;
};

// An RGBA8 image, rows top to bottom, straight (not premultiplied) alpha, stride = width * 4.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    Bitmap() = default;
    Bitmap(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}

    bool Empty() const { return width <= 0 || height <= 0; }
    // The pixel buffer matches the size (a bitmap edited by hand may not).
    bool Consistent() const {
        return width >= 0 && height >= 0 && pixels.size() == static_cast<std::size_t>(width) * height * 4;
    }
    std::uint8_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width * 4; }
    const std::uint8_t* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width * 4; }
    Color32 At(int x, int y) const {
        const std::uint8_t* p = Row(y) + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    void Set(int x, int y, Color32 c) {
        std::uint8_t* p = Row(y) + x * 4;
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
};

}  // namespace engine
