#pragma once
#include "engine/render/Bitmap.h"

#include <cstdint>
#include <cstring>

// Packed-pixel arithmetic shared by the painter and the pixel programs. A pixel is the four
// bytes r, g, b, a loaded as one little-endian word: 0xAABBGGRR.
namespace engine::PixelOps {

inline std::uint32_t Load(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

inline std::uint32_t Pack(Color32 c) {
    return c.r | (std::uint32_t(c.g) << 8) | (std::uint32_t(c.b) << 16) | (std::uint32_t(c.a) << 24);
}
inline std::uint32_t AlphaOf(std::uint32_t p) { return p >> 24; }

// x / 255 rounded, for x in [0, 255 * 255], on both 16-bit lanes of 0x00XX00YY words.
inline std::uint32_t Div255Lanes(std::uint32_t x) {
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}
inline unsigned Div255(unsigned x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Every channel times k / 255 (k in 0..255).
inline std::uint32_t Scale(std::uint32_t p, unsigned k) {
    std::uint32_t rb = Div255Lanes((p & 0x00FF00FFu) * k);
    std::uint32_t ag = Div255Lanes(((p >> 8) & 0x00FF00FFu) * k);
    return rb | (ag << 8);
}

// Straight colour to premultiplied.
inline std::uint32_t Premultiply(Color32 c) {
    return Div255(c.r * c.a) | (Div255(c.g * c.a) << 8) | (Div255(c.b * c.a) << 16) | (std::uint32_t(c.a) << 24);
}

// Source-over of a premultiplied source onto a straight-alpha destination pixel.
inline std::uint32_t Over(std::uint32_t dst, std::uint32_t src) {
    unsigned sa = AlphaOf(src);
    if (sa == 255) return src;
    if (sa == 0) return dst;
    unsigned da = AlphaOf(dst);
    unsigned inv = 255 - sa;
    if (da == 255) {
        std::uint32_t rb = (src & 0x00FF00FFu) + Div255Lanes((dst & 0x00FF00FFu) * inv);
        std::uint32_t g = ((src >> 8) & 0xFFu) + Div255(((dst >> 8) & 0xFFu) * inv);
        return rb | (g << 8) | 0xFF000000u;
    }
    // Translucent destination: composite premultiplied, then back to straight alpha.
    unsigned dk = Div255(da * inv);
    unsigned oa = sa + dk;
    if (oa == 0) return 0;
    auto channel = [&](int shift) {
        unsigned s = (src >> shift) & 0xFFu, d = (dst >> shift) & 0xFFu;
        unsigned premul = s * 255 + d * dk;  // both scaled by 255
        unsigned v = (premul + oa / 2) / oa;
        return v > 255 ? 255u : v;
    };
    return channel(0) | (channel(8) << 8) | (channel(16) << 16) | (oa << 24);
}

}  // namespace engine::PixelOps
