#pragma once
#include "engine/render/BlendKernel.h"
#include "engine/render/Geometry.h"
#include "engine/render/PixelOps.h"

#include <cstdint>
#include <vector>

// The hot loops of sprite drawing, one row at a time: sampling a premultiplied texture along
// prepared columns, and blending premultiplied pixels, tinted, onto the target.
namespace engine::SpanOps {

// Texel pairs and weights of consecutive target columns, kept as parallel arrays so vector
// code loads eight columns at once.
struct Columns {
    std::vector<std::int32_t> offset0, offset1;  // byte offsets of the two texels within a texture row
    std::vector<std::uint16_t> fx;               // weight of the second texel, 0..255
    // The bytes of a texture row that any column reads: [lo, hi + 4).
    std::int32_t lo = 0, hi = 0;

    void Resize(int n) {
        offset0.resize(n);
        offset1.resize(n);
        fx.resize(n);
    }
};

struct Row {
    const std::uint8_t* row0;
    const std::uint8_t* row1;
    std::uint16_t fy;  // weight of the second row, 0..255 (0: one row only)
};

inline Tint MakeTint(Color32 c) {
    using PixelOps::Div255;
    return {static_cast<std::uint16_t>(Div255(c.r * c.a)), static_cast<std::uint16_t>(Div255(c.g * c.a)),
            static_cast<std::uint16_t>(Div255(c.b * c.a)), c.a, c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255};
}

// Lerp of two packed pixels, f in 0..256.
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, unsigned f) {
    unsigned g = 256 - f;
    std::uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

// Point sampling of `n` columns from `first` on.
inline void SamplePoint(std::uint32_t* out, int n, const Row& row, const Columns& columns, int first) {
    const std::int32_t* offset = columns.offset0.data() + first;
    for (int i = 0; i < n; ++i) out[i] = PixelOps::Load(row.row0 + offset[i]);
}

// Bilinear sampling of `n` columns from `first` on: the two rows are blended first, then the
// texel pairs of the blended row (each step rounds down, as Lerp does). Every instruction set
// gives the same pixels.
void SampleBilinear(std::uint32_t* out, int n, const Row& row, const Columns& columns, int first);

// Bilinear sampling at `n` texel positions in 16.16 fixed point (rotated and skewed draws);
// texels outside `bounds` are clamped to its edge.
void SampleBilinearAt(const std::uint8_t* data, int stride, const RectInt& bounds, const std::int32_t* tx,
                      const std::int32_t* ty, int n, std::uint32_t* out);

// Source-over of premultiplied `src` times the tint onto straight-alpha `dst` (AVX2 where the
// processor has it).
void Blend(std::uint8_t* dst, const std::uint32_t* src, int n, const Tint& tint);

// Source-over of one premultiplied colour onto `n` pixels (AVX2 where the processor has it).
void BlendSolid(std::uint8_t* dst, std::uint32_t color, int n);

// Fills a row with one packed pixel value.
inline void Fill(std::uint8_t* dst, std::uint32_t value, int n) {
    for (int i = 0; i < n; ++i) PixelOps::Store(dst + i * 4, value);
}

}  // namespace engine::SpanOps
