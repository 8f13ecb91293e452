#include "engine/render/SpanOps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::SpanOps {

#if defined(__x86_64__)
void BlendAvx2(std::uint8_t* dst, const std::uint32_t* src, int n, const Tint& tint);
#endif

namespace {

#if defined(__SSE2__)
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
    static Reg Pack16(Reg a, Reg b) { return _mm_packus_epi16(a, b); }
    static Reg Add16(Reg a, Reg b) { return _mm_add_epi16(a, b); }
    static Reg Sub16(Reg a, Reg b) { return _mm_sub_epi16(a, b); }
    static Reg Mul16(Reg a, Reg b) { return _mm_mullo_epi16(a, b); }
    static Reg Srl16(Reg a, int n) { return _mm_srli_epi16(a, n); }
    static Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
    static Reg CmpEq32(Reg a, Reg b) { return _mm_cmpeq_epi32(a, b); }
    static bool AllSet(Reg m) { return _mm_movemask_epi8(m) == 0xFFFF; }
    static Reg BroadcastAlpha(Reg p) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, 0xFF), 0xFF); }
};
#endif

using BlendFunction = void (*)(std::uint8_t*, const std::uint32_t*, int, const Tint&);

BlendFunction ChooseBlend() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) return BlendAvx2;
#endif
#if defined(__SSE2__)
    return BlendKernel<Sse2>;
#else
    return BlendScalar;
#endif
}

}  // namespace

void Blend(std::uint8_t* dst, const std::uint32_t* src, int n, const Tint& tint) {
    static const BlendFunction blend = ChooseBlend();
    blend(dst, src, n, tint);
}

}  // namespace engine::SpanOps
