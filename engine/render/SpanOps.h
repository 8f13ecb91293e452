#pragma once
#include "engine/render/BlendKernel.h"
#include "engine/render/Geometry.h"
#include "engine/render/PixelOps.h"

#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Source-over of one premultiplied colour onto `n` pixels.
inline void BlendSolid(std::uint8_t* dst, std::uint32_t color, int n) {
    using PixelOps::Load;
    using PixelOps::Store;
    const unsigned sa = color >> 24;
    if (sa == 0) return;
    if (sa == 255) {
        for (int i = 0; i < n; ++i) Store(dst + i * 4, color);
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i s = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), zero);
    const __m128i inv = _mm_set1_epi16(static_cast<short>(255 - sa));
    auto blend2 = [&](__m128i d) {
        __m128i x = _mm_add_epi16(_mm_mullo_epi16(d, inv), half);
        return _mm_add_epi16(s, _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8));
    };
    for (; i + 4 <= n; i += 4) {
        std::uint8_t* p = dst + i * 4;
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, alphaMask), alphaMask)) != 0xFFFF) {
            for (int k = 0; k < 4; ++k) Store(p + k * 4, PixelOps::Over(Load(p + k * 4), color));
            continue;
        }
        __m128i lo = blend2(_mm_unpacklo_epi8(d, zero)), hi = blend2(_mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) Store(dst + i * 4, PixelOps::Over(Load(dst + i * 4), color));
}

// Fills a row with one packed pixel value.
inline void Fill(std::uint8_t* dst, std::uint32_t value, int n) {
    for (int i = 0; i < n; ++i) PixelOps::Store(dst + i * 4, value);
}

}  // namespace engine::SpanOps
