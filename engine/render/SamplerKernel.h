#pragma once
#include "engine/render/SpanOps.h"

#include <cstdint>

// The scalar forms of the bilinear sampling steps, shared by the SSE2 and AVX2 kernels for
// the pixels left over after their vector loops, so every path rounds the same way.
namespace engine::SpanOps::Sampler {

// dst = (a * (256 - f) + b * f) >> 8 for each byte.
inline void LerpRows(std::uint8_t* dst, const std::uint8_t* a, const std::uint8_t* b, int from, int bytes, unsigned f) {
    const unsigned g = 256 - f;
    for (int i = from; i < bytes; ++i) dst[i] = static_cast<std::uint8_t>((a[i] * g + b[i] * f) >> 8);
}

// The texel pair of each column, read from a blended row that holds the texture row's bytes
// from `lo` on.
inline void LerpColumns(std::uint32_t* out, int from, int n, const std::uint8_t* texels, std::int32_t lo,
                        const std::int32_t* offset0, const std::int32_t* offset1, const std::uint16_t* fx) {
    for (int i = from; i < n; ++i)
        out[i] = Lerp(PixelOps::Load(texels + (offset0[i] - lo)), PixelOps::Load(texels + (offset1[i] - lo)), fx[i]);
}

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Bilinear at 16.16 texel positions: the two texels of each row blended, then the rows.
inline void SampleAt(const std::uint8_t* data, int stride, const RectInt& bounds, const std::int32_t* tx,
                     const std::int32_t* ty, int from, int n, std::uint32_t* out) {
    const int xLo = bounds.x, xHi = bounds.XMax() - 1, yLo = bounds.y, yHi = bounds.YMax() - 1;
    auto texel = [&](int x, int y) { return PixelOps::Load(data + static_cast<std::ptrdiff_t>(y) * stride + x * 4); };
    for (int i = from; i < n; ++i) {
        const int x0 = tx[i] >> 16, y0 = ty[i] >> 16;
        const unsigned fx = (tx[i] >> 8) & 0xFF, fy = (ty[i] >> 8) & 0xFF;
        const int xa = Clamp(x0, xLo, xHi), xb = Clamp(x0 + 1, xLo, xHi);
        const int ya = Clamp(y0, yLo, yHi), yb = Clamp(y0 + 1, yLo, yHi);
        const std::uint32_t top = Lerp(texel(xa, ya), texel(xb, ya), fx);
        const std::uint32_t bottom = Lerp(texel(xa, yb), texel(xb, yb), fx);
        out[i] = Lerp(top, bottom, fy);
    }
}

using LerpRowsKernel = void (*)(std::uint8_t* dst, const std::uint8_t* a, const std::uint8_t* b, int bytes, unsigned f);
using LerpColumnsKernel = void (*)(std::uint32_t* out, int n, const std::uint8_t* texels, std::int32_t lo,
                                   const std::int32_t* offset0, const std::int32_t* offset1, const std::uint16_t* fx);
using SampleAtKernel = void (*)(const std::uint8_t* data, int stride, const RectInt& bounds, const std::int32_t* tx,
                                const std::int32_t* ty, int n, std::uint32_t* out);

}  // namespace engine::SpanOps::Sampler
