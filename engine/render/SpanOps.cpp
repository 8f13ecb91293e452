/*
 * Blends pixel spans and samples textures bilinearly through one table of kernels, chosen on first
 * use: AVX2 if the CPU has it, else SSE2 if built in, else scalar code. SampleBilinear serves
 * spans that share one pair of texture rows: it blends the rows into a scratch buffer, then blends
 * texel pairs along it. SampleBilinearAt takes a separate position for each pixel. The SSE2
 * samplers pass the pixels or bytes left after their vector loops to the Sampler functions, which
 * use the same arithmetic.
 */
#include "engine/render/SpanOps.h"

#include <cstring>

#include "engine/render/SamplerKernel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::SpanOps {

#if defined(__x86_64__)
void BlendAvx2(std::uint8_t* dst, const std::uint32_t* src, int n, const Tint& tint);
void BlendSolidAvx2(std::uint8_t* dst, std::uint32_t color, int n);
void LerpRowsAvx2(std::uint8_t* dst, const std::uint8_t* a, const std::uint8_t* b, int bytes, unsigned f);
void LerpColumnsAvx2(std::uint32_t* out, int n, const std::uint8_t* texels, std::int32_t lo, const std::int32_t* offset0,
                     const std::int32_t* offset1, const std::uint16_t* fx);
void SampleBilinearAtAvx2(const std::uint8_t* data, int stride, const RectInt& bounds, const std::int32_t* tx,
                          const std::int32_t* ty, int n, std::uint32_t* out);
#endif

namespace {

#if defined(__SSE2__)
// The register operations that BlendKernel and BlendSolidKernel are instantiated with. Four packed
// pixels fill one register, and loads and stores accept any address, as a span can start at any
// pixel.
struct Sse2 {
    using Reg = __m128i;
    static constexpr int Pixels = 4;
    static Reg Zero() { return _mm_setzero_si128(); }
    static Reg Set16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
    static Reg Set32(std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static Reg Repeat4x16(int r, int g, int b, int a) {
        return _mm_set_epi16(short(a), short(b), short(g), short(r), short(a), short(b), short(g), short(r));
    }
    static Reg Load(const void* p) { return _mm_loadu_si128(static_cast<const Reg*>(p)); }
    static void Store(void* p, Reg v) { _mm_storeu_si128(static_cast<Reg*>(p), v); }
    static Reg UnpackLo8(Reg a, Reg b) { return _mm_unpacklo_epi8(a, b); }
    static Reg UnpackHi8(Reg a, Reg b) { return _mm_unpackhi_epi8(a, b); }
    // Saturates from signed words: 300 becomes 255, but 0x8000 and above count as negative and
    // become 0.
    static Reg Pack16(Reg a, Reg b) { return _mm_packus_epi16(a, b); }
    static Reg Add16(Reg a, Reg b) { return _mm_add_epi16(a, b); }
    static Reg Sub16(Reg a, Reg b) { return _mm_sub_epi16(a, b); }
    static Reg Mul16(Reg a, Reg b) { return _mm_mullo_epi16(a, b); }
    static Reg MulHi16(Reg a, Reg b) { return _mm_mulhi_epu16(a, b); }
    static Reg Srl16(Reg a, int n) { return _mm_srli_epi16(a, n); }
    static Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
    static Reg CmpEq32(Reg a, Reg b) { return _mm_cmpeq_epi32(a, b); }
    static bool AllSet(Reg m) { return _mm_movemask_epi8(m) == 0xFFFF; }
    // Expects channels already widened to 16 bits: 0xFF picks word 3 of each half, turning r, g,
    // b, a into a, a, a, a.
    static Reg BroadcastAlpha(Reg p) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, 0xFF), 0xFF); }
};

// (a * (256 - f) + b * f) >> 8 per channel of four pixels; f holds each pixel's weight in both
// 16-bit halves of its 32-bit lane.
inline __m128i Lerp4(__m128i a, __m128i b, __m128i f) {
    // The weights add up to 256, so a sum is at most 255 * 256 = 65280 and fits an unsigned word.
    // With a = 100, b = 200 and f = 64, (100 * 192 + 200 * 64) >> 8 = 125.
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
    auto half = [&](__m128i a16, __m128i b16, __m128i w) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a16, _mm_sub_epi16(full, w)), _mm_mullo_epi16(b16, w)), 8);
    };
    // Pairing f with itself spreads each pixel's weight over four words, one for each channel.
    return _mm_packus_epi16(half(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi32(f, f)),
                            half(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi32(f, f)));
}

inline __m128i Load4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return _mm_setr_epi32(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), static_cast<int>(d));
}

// One weight serves the whole row, so pixel boundaries do not matter: of 20 bytes, the vector loop
// does 0 to 15 and the scalar loop 16 to 19.
void LerpRowsSse2(std::uint8_t* dst, const std::uint8_t* a, const std::uint8_t* b, int bytes, unsigned f) {
    const __m128i zero = _mm_setzero_si128(), wf = _mm_set1_epi16(static_cast<short>(f));
    const __m128i wg = _mm_set1_epi16(static_cast<short>(256 - f));
    auto half = [&](__m128i a16, __m128i b16) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a16, wg), _mm_mullo_epi16(b16, wf)), 8);
    };
    int i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_packus_epi16(half(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero)),
                                          half(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero))));
    }
    Sampler::LerpRows(dst, a, b, i, bytes, f);
}

void LerpColumnsSse2(std::uint32_t* out, int n, const std::uint8_t* texels, std::int32_t lo, const std::int32_t* offset0,
                     const std::int32_t* offset1, const std::uint16_t* fx) {
    // Offsets count bytes from the start of the texture row, while texels begins at lo: with lo =
    // 40, offset 48 reads byte 8.
    auto at = [&](std::int32_t offset) { return PixelOps::Load(texels + (offset - lo)); };
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i a = Load4(at(offset0[i]), at(offset0[i + 1]), at(offset0[i + 2]), at(offset0[i + 3]));
        const __m128i b = Load4(at(offset1[i]), at(offset1[i + 1]), at(offset1[i + 2]), at(offset1[i + 3]));
        // The multiplication copies the weight into both halves of the lane, as Lerp4 needs: 0x40
        // becomes 0x00400040.
        const __m128i f = Load4(fx[i] * 0x10001u, fx[i + 1] * 0x10001u, fx[i + 2] * 0x10001u, fx[i + 3] * 0x10001u);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), Lerp4(a, b, f));
    }
    Sampler::LerpColumns(out, i, n, texels, lo, offset0, offset1, fx);
}

void SampleBilinearAtSse2(const std::uint8_t* data, int stride, const RectInt& bounds, const std::int32_t* tx,
                          const std::int32_t* ty, int n, std::uint32_t* out) {
    using Sampler::Clamp;
    const int xLo = bounds.x, xHi = bounds.XMax() - 1, yLo = bounds.y, yHi = bounds.YMax() - 1;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        // The upper row's texel pair goes in a and b, the lower row's in c and d. The aligned
        // loads below need the 16-byte alignment.
        alignas(16) std::uint32_t a[4], b[4], c[4], d[4], wx[4], wy[4];
        for (int k = 0; k < 4; ++k) {
            // The shift rounds down, below zero too: -0.5 is -0x8000, giving texel -1 and weight
            // 128. With bounds starting at 0, texels -1 and 0 both clamp to 0, so the edge colour
            // comes out unchanged.
            const int x0 = tx[i + k] >> 16, y0 = ty[i + k] >> 16;
            const int xa = Clamp(x0, xLo, xHi) * 4, xb = Clamp(x0 + 1, xLo, xHi) * 4;
            const std::uint8_t* top = data + static_cast<std::ptrdiff_t>(Clamp(y0, yLo, yHi)) * stride;
            const std::uint8_t* bottom = data + static_cast<std::ptrdiff_t>(Clamp(y0 + 1, yLo, yHi)) * stride;
            a[k] = PixelOps::Load(top + xa), b[k] = PixelOps::Load(top + xb);
            c[k] = PixelOps::Load(bottom + xa), d[k] = PixelOps::Load(bottom + xb);
            wx[k] = ((tx[i + k] >> 8) & 0xFF) * 0x10001u, wy[k] = ((ty[i + k] >> 8) & 0xFF) * 0x10001u;
        }
        auto load = [](const std::uint32_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); };
        const __m128i fx = load(wx);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         Lerp4(Lerp4(load(a), load(b), fx), Lerp4(load(c), load(d), fx), load(wy)));
    }
    Sampler::SampleAt(data, stride, bounds, tx, ty, i, n, out);
}
#endif

#if !defined(__SSE2__)
void LerpRowsScalar(std::uint8_t* dst, const std::uint8_t* a, const std::uint8_t* b, int bytes, unsigned f) {
    Sampler::LerpRows(dst, a, b, 0, bytes, f);
}
void LerpColumnsScalar(std::uint32_t* out, int n, const std::uint8_t* texels, std::int32_t lo, const std::int32_t* offset0,
                       const std::int32_t* offset1, const std::uint16_t* fx) {
    Sampler::LerpColumns(out, 0, n, texels, lo, offset0, offset1, fx);
}
void SampleBilinearAtScalar(const std::uint8_t* data, int stride, const RectInt& bounds, const std::int32_t* tx,
                            const std::int32_t* ty, int n, std::uint32_t* out) {
    Sampler::SampleAt(data, stride, bounds, tx, ty, 0, n, out);
}
#endif

using BlendFunction = void (*)(std::uint8_t*, const std::uint32_t*, int, const Tint&);
using BlendSolidFunction = void (*)(std::uint8_t*, std::uint32_t, int);

// Filled by position in ChooseKernels, so the field order must match; the five signatures differ,
// so swapped entries do not compile.
struct Kernels {
    BlendFunction blend;
    BlendSolidFunction blendSolid;
    Sampler::LerpRowsKernel lerpRows;
    Sampler::LerpColumnsKernel lerpColumns;
    Sampler::SampleAtKernel sampleAt;
};

Kernels ChooseKernels() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) return {BlendAvx2, BlendSolidAvx2, LerpRowsAvx2, LerpColumnsAvx2, SampleBilinearAtAvx2};
#endif
#if defined(__SSE2__)
    return {BlendKernel<Sse2>, BlendSolidKernel<Sse2>, LerpRowsSse2, LerpColumnsSse2, SampleBilinearAtSse2};
#else
    return {BlendScalar, BlendSolidScalar, LerpRowsScalar, LerpColumnsScalar, SampleBilinearAtScalar};
#endif
}

// The static is initialised once even if several threads call first, so the CPU is tested a single
// time.
const Kernels& Chosen() {
    static const Kernels kernels = ChooseKernels();
    return kernels;
}

}  // namespace

void Blend(std::uint8_t* dst, const std::uint32_t* src, int n, const Tint& tint) { Chosen().blend(dst, src, n, tint); }

void BlendSolid(std::uint8_t* dst, std::uint32_t color, int n) {
    // Neither extreme needs blending, so the chosen kernel sees only alphas 1 to 254.
    const unsigned sa = color >> 24;
    if (sa == 0) return;
    if (sa == 255) return Fill(dst, color, n);
    Chosen().blendSolid(dst, color, n);
}

// Rows are blended before columns, so a texel shared by several columns of an enlarged image is
// blended vertically once. The column used for out[0] is first.
void SampleBilinear(std::uint32_t* out, int n, const Row& row, const Columns& columns, int first) {
    if (n <= 0) return;
    const std::int32_t* offset0 = columns.offset0.data() + first;
    const std::int32_t* offset1 = columns.offset1.data() + first;
    // Only the texels the columns reach are blended.
    const std::int32_t lo = columns.lo;
    // The last texel needed starts at byte hi, hence the 4: lo = 8 and hi = 20 give 16 bytes, four
    // texels.
    const int bytes = columns.hi + 4 - lo;
    // The AVX2 kernel reads eight texels from any column's first texel on.
    thread_local std::vector<std::uint8_t> blended;
    // The buffer grows but never shrinks, so later spans of the same or smaller reach need no
    // allocation; each thread has its own.
    if (blended.size() < static_cast<std::size_t>(bytes) + 32) blended.resize(static_cast<std::size_t>(bytes) + 32);
    // A zero weight would reproduce row0 exactly, so it is copied and row1 is not read.
    if (row.fy)
        Chosen().lerpRows(blended.data(), row.row0 + lo, row.row1 + lo, bytes, row.fy);
    else
        std::memcpy(blended.data(), row.row0 + lo, static_cast<std::size_t>(bytes));
    Chosen().lerpColumns(out, n, blended.data(), lo, offset0, offset1, columns.fx.data() + first);
}

// Neighbouring pixels may lie on different texture rows, as under rotation, so no row can be
// blended ahead for the span.
void SampleBilinearAt(const std::uint8_t* data, int stride, const RectInt& bounds, const std::int32_t* tx,
                      const std::int32_t* ty, int n, std::uint32_t* out) {
    Chosen().sampleAt(data, stride, bounds, tx, ty, n, out);
}

}  // namespace engine::SpanOps
