// Compiled with -mavx2; only called when the processor has it.
#include "engine/render/BlendKernel.h"
#include "engine/render/SamplerKernel.h"

#include <immintrin.h>

namespace engine::SpanOps {
namespace {

// The 256-bit operations that BlendKernel and BlendSolidKernel are instantiated with below, eight
// pixels to a register. Unpack and pack work within each 128-bit half: UnpackLo8 takes pixels 0,
// 1, 4, 5 and UnpackHi8 takes 2, 3, 6, 7, so Pack16(lo, hi) restores the order 0 to 7. The unnamed
// namespace keeps these instantiations local to this AVX2 object file.
struct Avx2 {
    using Reg = __m256i;
    static constexpr int Pixels = 8;
    static Reg Zero() { return _mm256_setzero_si256(); }
    static Reg Set16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static Reg Set32(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static Reg Repeat4x16(int r, int g, int b, int a) {
        return _mm256_set1_epi64x(static_cast<long long>(std::uint64_t(r) | std::uint64_t(g) << 16 | std::uint64_t(b) << 32 |
                                                         std::uint64_t(a) << 48));
    }
    static Reg Load(const void* p) { return _mm256_loadu_si256(static_cast<const Reg*>(p)); }
    static void Store(void* p, Reg v) { _mm256_storeu_si256(static_cast<Reg*>(p), v); }
    static Reg UnpackLo8(Reg a, Reg b) { return _mm256_unpacklo_epi8(a, b); }
    static Reg UnpackHi8(Reg a, Reg b) { return _mm256_unpackhi_epi8(a, b); }
    // Saturates from signed 16 bits: 256 to 32767 become 255, while lanes from 0x8000 up count as
    // negative and become 0.
    static Reg Pack16(Reg a, Reg b) { return _mm256_packus_epi16(a, b); }
    static Reg Add16(Reg a, Reg b) { return _mm256_add_epi16(a, b); }
    static Reg Sub16(Reg a, Reg b) { return _mm256_sub_epi16(a, b); }
    static Reg Mul16(Reg a, Reg b) { return _mm256_mullo_epi16(a, b); }
    static Reg MulHi16(Reg a, Reg b) { return _mm256_mulhi_epu16(a, b); }
    static Reg Srl16(Reg a, int n) { return _mm256_srli_epi16(a, n); }
    static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
    static Reg CmpEq32(Reg a, Reg b) { return _mm256_cmpeq_epi32(a, b); }
    static bool AllSet(Reg m) { return _mm256_movemask_epi8(m) == -1; }
    // Expects pixels widened to 16 bits: selector 0xFF copies word 3, the alpha, over all four
    // words of each pixel.
    static Reg BroadcastAlpha(Reg p) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p, 0xFF), 0xFF); }
};

// (a * (256 - f) + b * f) >> 8 per channel of eight pixels; f holds each pixel's weight in
// the low 16 bits of its 32-bit lane.
inline __m256i Lerp8(__m256i a, __m256i b, __m256i f) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(256);
    // Copies each weight into the upper half of its lane too, so 64 becomes 0x00400040; the
    // unpacks below then double that to four words, one per channel.
    const __m256i w = _mm256_or_si256(f, _mm256_slli_epi32(f, 16));
    // The two weights add up to 256, so the sum is at most 255 * 256 = 65280 and fits an unsigned
    // 16-bit lane. With a = 100, b = 200 and weight 64: (100 * 192 + 200 * 64) >> 8 = 125.
    auto half = [&](__m256i a16, __m256i b16, __m256i wk) {
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a16, _mm256_sub_epi16(full, wk)), _mm256_mullo_epi16(b16, wk)),
                                 8);
    };
    return _mm256_packus_epi16(half(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), _mm256_unpacklo_epi32(w, w)),
                               half(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), _mm256_unpackhi_epi32(w, w)));
}

inline __m256i Load8(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }

}  // namespace

void LerpRowsAvx2(std::uint8_t* dst, const std::uint8_t* a, const std::uint8_t* b, int bytes, unsigned f) {
    const __m256i zero = _mm256_setzero_si256(), wf = _mm256_set1_epi16(static_cast<short>(f));
    const __m256i wg = _mm256_set1_epi16(static_cast<short>(256 - f));
    auto half = [&](__m256i a16, __m256i b16) {
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a16, wg), _mm256_mullo_epi16(b16, wf)), 8);
    };
    int i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i va = Load8(a + i), vb = Load8(b + i);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_packus_epi16(half(_mm256_unpacklo_epi8(va, zero), _mm256_unpacklo_epi8(vb, zero)),
                                                half(_mm256_unpackhi_epi8(va, zero), _mm256_unpackhi_epi8(vb, zero))));
    }
    // Finishes from i, the first byte not yet written: of 100 bytes the loop does 96 and leaves 4,
    // and a row under 32 bytes goes here whole.
    Sampler::LerpRows(dst, a, b, i, bytes, f);
}

// texels starts at byte lo of the texture row, so lo is taken off each offset before it is used as
// an index.
void LerpColumnsAvx2(std::uint32_t* out, int n, const std::uint8_t* texels, std::int32_t lo, const std::int32_t* offset0,
                     const std::int32_t* offset1, const std::uint16_t* fx) {
    const __m256i origin = _mm256_set1_epi32(lo), outside = _mm256_set1_epi32(~7);
    const int* words = reinterpret_cast<const int*>(texels);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i a = _mm256_sub_epi32(Load8(offset0 + i), origin), b = _mm256_sub_epi32(Load8(offset1 + i), origin);
        const __m256i f = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fx + i)));
        // When the eight columns reach no further than eight texels from the first (any draw
        // that is not shrunk much), one load and two permutes replace sixteen gathered texels.
        const int first = offset0[i] - lo;
        const __m256i start = _mm256_set1_epi32(first);
        // Byte distances become texel indices relative to the first column: offsets 40 and 48 give
        // 0 and 2. The arithmetic shift keeps a texel left of the first negative, so its high bits
        // are set and it fails the test below.
        const __m256i ka = _mm256_srai_epi32(_mm256_sub_epi32(a, start), 2), kb = _mm256_srai_epi32(_mm256_sub_epi32(b, start), 2);
        __m256i ta, tb;
        if (_mm256_testz_si256(_mm256_or_si256(ka, kb), outside)) {
            // Reads 32 bytes however few the columns need, so texels must be readable that far
            // from first.
            const __m256i near = Load8(texels + first);
            ta = _mm256_permutevar8x32_epi32(near, ka);
            tb = _mm256_permutevar8x32_epi32(near, kb);
        } else {
            ta = _mm256_i32gather_epi32(words, a, 1);
            tb = _mm256_i32gather_epi32(words, b, 1);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), Lerp8(ta, tb, f));
    }
    Sampler::LerpColumns(out, i, n, texels, lo, offset0, offset1, fx);
}

void SampleBilinearAtAvx2(const std::uint8_t* data, int stride, const RectInt& bounds, const std::int32_t* tx,
                          const std::int32_t* ty, int n, std::uint32_t* out) {
    // bounds must hold at least one texel: for an empty range hi lies below lo and clamp returns
    // hi.
    const __m256i xLo = _mm256_set1_epi32(bounds.x), xHi = _mm256_set1_epi32(bounds.XMax() - 1);
    const __m256i yLo = _mm256_set1_epi32(bounds.y), yHi = _mm256_set1_epi32(bounds.YMax() - 1);
    const __m256i one = _mm256_set1_epi32(1), weight = _mm256_set1_epi32(0xFF), rowBytes = _mm256_set1_epi32(stride);
    auto clamp = [](__m256i v, __m256i lo, __m256i hi) { return _mm256_min_epi32(_mm256_max_epi32(v, lo), hi); };
    const int* words = reinterpret_cast<const int*>(data);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i x = Load8(tx + i), y = Load8(ty + i);
        // The shift rounds towards minus infinity, which keeps the weight correct left of zero:
        // -0.25 is -16384, giving texel -1 and weight 192, three quarters of the way to texel 0.
        const __m256i x0 = _mm256_srai_epi32(x, 16), y0 = _mm256_srai_epi32(y, 16);
        const __m256i fx = _mm256_and_si256(_mm256_srai_epi32(x, 8), weight);
        const __m256i fy = _mm256_and_si256(_mm256_srai_epi32(y, 8), weight);
        const __m256i xa = _mm256_slli_epi32(clamp(x0, xLo, xHi), 2);
        // One is added before clamping, so beyond an edge both texels are the same and the weight
        // has no effect.
        const __m256i xb = _mm256_slli_epi32(clamp(_mm256_add_epi32(x0, one), xLo, xHi), 2);
        const __m256i top = _mm256_mullo_epi32(clamp(y0, yLo, yHi), rowBytes);
        const __m256i bottom = _mm256_mullo_epi32(clamp(_mm256_add_epi32(y0, one), yLo, yHi), rowBytes);
        const __m256i a = _mm256_i32gather_epi32(words, _mm256_add_epi32(top, xa), 1);
        const __m256i b = _mm256_i32gather_epi32(words, _mm256_add_epi32(top, xb), 1);
        const __m256i c = _mm256_i32gather_epi32(words, _mm256_add_epi32(bottom, xa), 1);
        const __m256i d = _mm256_i32gather_epi32(words, _mm256_add_epi32(bottom, xb), 1);
        // Blends across first, then down. Each step rounds down, so swapping the order can change
        // the result.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), Lerp8(Lerp8(a, b, fx), Lerp8(c, d, fx), fy));
    }
    Sampler::SampleAt(data, stride, bounds, tx, ty, i, n, out);
}

void BlendAvx2(std::uint8_t* dst, const std::uint32_t* src, int n, const Tint& tint) { BlendKernel<Avx2>(dst, src, n, tint); }

void BlendSolidAvx2(std::uint8_t* dst, std::uint32_t color, int n) { BlendSolidKernel<Avx2>(dst, color, n); }

}  // namespace engine::SpanOps
