// Compiled with -mavx2; only called when the processor has it.
#include "engine/render/BlendKernel.h"

#include <immintrin.h>

namespace engine::SpanOps {
namespace {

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
    static Reg Pack16(Reg a, Reg b) { return _mm256_packus_epi16(a, b); }
    static Reg Add16(Reg a, Reg b) { return _mm256_add_epi16(a, b); }
    static Reg Sub16(Reg a, Reg b) { return _mm256_sub_epi16(a, b); }
    static Reg Mul16(Reg a, Reg b) { return _mm256_mullo_epi16(a, b); }
    static Reg Srl16(Reg a, int n) { return _mm256_srli_epi16(a, n); }
    static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
    static Reg CmpEq32(Reg a, Reg b) { return _mm256_cmpeq_epi32(a, b); }
    static bool AllSet(Reg m) { return _mm256_movemask_epi8(m) == -1; }
    static Reg BroadcastAlpha(Reg p) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p, 0xFF), 0xFF); }
};

}  // namespace

void BlendAvx2(std::uint8_t* dst, const std::uint32_t* src, int n, const Tint& tint) { BlendKernel<Avx2>(dst, src, n, tint); }

}  // namespace engine::SpanOps
