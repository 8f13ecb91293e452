#pragma once
#include "engine/render/PixelOps.h"

#include <cstdint>

// The source-over loops of SpanOps::Blend (tinted texels) and SpanOps::BlendSolid (one colour),
// written once over a vector type V (SSE2 or AVX2 wrappers) so each instruction set gets the
// same arithmetic: 16-bit lanes, two channels sets per pixel pair, x / 255 rounded exactly.
namespace engine::SpanOps {

struct Tint {
    std::uint16_t r, g, b, a;  // premultiplied factors, 0..255 per channel
    bool white;
};

inline std::uint32_t ApplyTint(std::uint32_t p, const Tint& t) {
    using PixelOps::Div255;
    return Div255((p & 0xFFu) * t.r) | (Div255(((p >> 8) & 0xFFu) * t.g) << 8) | (Div255(((p >> 16) & 0xFFu) * t.b) << 16) |
           (Div255((p >> 24) * t.a) << 24);
}

inline void BlendScalar(std::uint8_t* dst, const std::uint32_t* src, int n, const Tint& tint) {
    for (int i = 0; i < n; ++i) {
        std::uint32_t s = tint.white ? src[i] : ApplyTint(src[i], tint);
        unsigned sa = s >> 24;
        if (sa == 255)
            PixelOps::Store(dst + i * 4, s);
        else if (sa != 0)
            PixelOps::Store(dst + i * 4, PixelOps::Over(PixelOps::Load(dst + i * 4), s));
    }
}

template <class V>
inline void BlendKernel(std::uint8_t* dst, const std::uint32_t* src, int n, const Tint& tint) {
    using R = typename V::Reg;
    const R zero = V::Zero();
    const R tintV = V::Repeat4x16(tint.r, tint.g, tint.b, tint.a);
    const R max = V::Set16(255), half = V::Set16(128);
    const R alphaMask = V::Set32(0xFF000000u);
    auto div255 = [&](R x) {
        x = V::Add16(x, half);
        return V::Srl16(V::Add16(x, V::Srl16(x, 8)), 8);
    };
    auto allOpaque = [&](R p) { return V::AllSet(V::CmpEq32(V::And(p, alphaMask), alphaMask)); };
    auto tinted = [&](R s16) { return div255(V::Mul16(s16, tintV)); };
    // Over an opaque destination: s + d * (255 - sa) / 255.
    auto over = [&](R s16, R d16) { return V::Add16(s16, div255(V::Mul16(d16, V::Sub16(max, V::BroadcastAlpha(s16))))); };
    int i = 0;
    for (; i + V::Pixels <= n; i += V::Pixels) {
        R s = V::Load(src + i);
        std::uint8_t* p = dst + i * 4;
        const bool opaqueSource = allOpaque(s);
        if (opaqueSource && tint.white) {
            V::Store(p, s);
            continue;
        }
        R lo = V::UnpackLo8(s, zero), hi = V::UnpackHi8(s, zero);
        if (!tint.white) lo = tinted(lo), hi = tinted(hi);
        if (opaqueSource && tint.a == 255) {  // still opaque after the tint: the destination is not read
            V::Store(p, V::Pack16(lo, hi));
            continue;
        }
        if (V::AllSet(V::CmpEq32(s, zero))) continue;
        R d = V::Load(p);
        if (!allOpaque(d)) {
            BlendScalar(p, src + i, V::Pixels, tint);
            continue;
        }
        V::Store(p, V::Pack16(over(lo, V::UnpackLo8(d, zero)), over(hi, V::UnpackHi8(d, zero))));
    }
    BlendScalar(dst + i * 4, src + i, n - i, tint);
}

inline void BlendSolidScalar(std::uint8_t* dst, std::uint32_t color, int n) {
    for (int i = 0; i < n; ++i) PixelOps::Store(dst + i * 4, PixelOps::Over(PixelOps::Load(dst + i * 4), color));
}

// A translucent colour over the row. Over an opaque destination each channel is
// s + (d * (255 - sa) + 128) * 257 >> 16, the rounded x / 255 in one high multiply; a group
// with a translucent pixel takes the scalar path, which goes back to straight alpha.
template <class V>
inline void BlendSolidKernel(std::uint8_t* dst, std::uint32_t color, int n) {
    using R = typename V::Reg;
    const R zero = V::Zero(), half = V::Set16(128), k257 = V::Set16(257);
    const R alphaMask = V::Set32(0xFF000000u);
    const R s = V::UnpackLo8(V::Set32(color), zero);
    const R inv = V::Set16(static_cast<int>(255 - (color >> 24)));
    auto over = [&](R d16) { return V::Add16(s, V::MulHi16(V::Add16(V::Mul16(d16, inv), half), k257)); };
    int i = 0;
    for (; i + V::Pixels <= n; i += V::Pixels) {
        std::uint8_t* p = dst + i * 4;
        const R d = V::Load(p);
        if (!V::AllSet(V::CmpEq32(V::And(d, alphaMask), alphaMask))) {
            BlendSolidScalar(p, color, V::Pixels);
            continue;
        }
        V::Store(p, V::Pack16(over(V::UnpackLo8(d, zero)), over(V::UnpackHi8(d, zero))));
    }
    BlendSolidScalar(dst + i * 4, color, n - i);
}

}  // namespace engine::SpanOps
