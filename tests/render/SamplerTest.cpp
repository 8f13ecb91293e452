/*
 * Compares the bilinear sampling kernels in SpanOps with plain per-channel arithmetic on random
 * texels. One test covers unrotated rows, where column offsets and weights are computed
 * beforehand; the other covers arbitrary fixed-point positions, as rotated draws need. Both
 * kernels must match their own blend order bit for bit, because each blend rounds down and a
 * different order can change the result. The random generators have fixed seeds, so a failure can
 * be repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/render/SpanOps.h"

using namespace engine;

namespace {

// (a * (256 - f) + b * f) >> 8 per channel.
std::uint32_t LerpChannels(std::uint32_t a, std::uint32_t b, unsigned f) {
    // The weight f runs from 0 to 255, so the second colour is never taken whole: from 0 to 255
    // with f = 128 gives 255 * 128 >> 8 = 127. Each channel is masked out first so that no carry
    // reaches its neighbour.
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((a >> shift) & 0xFF) * (256 - f) + ((b >> shift) & 0xFF) * f) >> 8) << shift;
    return out;
}

// The offset counts bytes, not texels. The last byte is made unsigned before the shift, because as
// an int a value of 128 or more would run into the sign bit.
std::uint32_t Texel(const std::vector<std::uint8_t>& row, std::int32_t offset) {
    return row[offset] | row[offset + 1] << 8 | row[offset + 2] << 16 | static_cast<std::uint32_t>(row[offset + 3]) << 24;
}

struct ColumnFixture {
    std::vector<std::uint8_t> top, bottom;
    SpanOps::Columns columns;
};

// Columns as a draw of `texels` texels over `count` pixels makes them, clamped at the edges;
// a negative count mirrors the draw.
ColumnFixture MakeColumns(std::mt19937& random, int texels, int count, int lo, int hi) {
    ColumnFixture s;
    s.top.resize(static_cast<std::size_t>(texels) * 4);
    s.bottom.resize(s.top.size());
    for (auto& b : s.top) b = static_cast<std::uint8_t>(random());
    for (auto& b : s.bottom) b = static_cast<std::uint8_t>(random());
    const bool mirrored = count < 0;
    count = std::abs(count);
    s.columns.Resize(count);
    // The two limits start swapped so that the min and max in the loop can narrow them to the byte
    // offsets really used.
    s.columns.lo = hi * 4;
    s.columns.hi = lo * 4;
    for (int x = 0; x < count; ++x) {
        const float u = (mirrored ? count - 1 - x : x) + 0.5f;
        // Maps the pixel centre to a texel position in 16.16 fixed point. Drawing 270 texels over
        // 540 pixels, x = 1 gives 1.5 * 0.5 - 0.5 = 0.25, so texels 0 and 1 are mixed with weight
        // 64. At x = 0 the position is -0.25, both texels clamp to 0 and the weight becomes 0.
        const auto t = static_cast<std::int32_t>(std::floor((u * (hi - lo + 1) / count + lo - 0.5f) * 65536.0f));
        const int first = std::clamp(t >> 16, lo, hi), second = std::clamp((t >> 16) + 1, lo, hi);
        s.columns.offset0[x] = first * 4;
        s.columns.offset1[x] = second * 4;
        s.columns.fx[x] = static_cast<std::uint16_t>(first != second ? (t >> 8) & 0xFF : 0);
        s.columns.lo = std::min(s.columns.lo, first * 4);
        s.columns.hi = std::max(s.columns.hi, second * 4);
    }
    return s;
}

// The vector kernels blend the two rows first and then each texel pair, as the scalar form
// does; blending each row's pair first (the order of earlier builds) differs by at most one
// level, since both round down twice.
TEST(Sampler, BilinearRowsMatchTheScalarFormAndStayWithinOneLevelOfPairFirstBlending) {
    std::mt19937 random(3);
    struct Case {
        int texels, count, lo, hi;
    };
    const Case cases[] = {
        {270, 540, 0, 269},  // enlarged
        {270, 37, 0, 269},   // shrunk: columns lie far apart
        {64, 101, 10, 40},   // a part of the row
        {64, -77, 0, 63},    // mirrored
        {9, 3, 0, 8},        {1, 20, 0, 0},
    };
    for (const Case& c : cases) {
        ColumnFixture s = MakeColumns(random, c.texels, c.count, c.lo, c.hi);
        const int n = static_cast<int>(s.columns.fx.size());
        for (unsigned fy : {0u, 1u, 77u, 128u, 255u}) {
            // Starting part-way into the columns varies both the alignment and the length of the
            // run, so leftover pixels at the end of a vector loop are covered too.
            for (int first : {0, 1, n / 3}) {
                const int m = n - first;
                std::vector<std::uint32_t> out(m);
                SpanOps::SampleBilinear(out.data(), m, {s.top.data(), s.bottom.data(), static_cast<std::uint16_t>(fy)},
                                        s.columns, first);
                for (int i = 0; i < m; ++i) {
                    const std::int32_t o0 = s.columns.offset0[first + i], o1 = s.columns.offset1[first + i];
                    const unsigned fx = s.columns.fx[first + i];
                    // Expected value in the kernel's own order: top and bottom are blended for
                    // each of the two texels, then the two results across. This must match
                    // exactly.
                    const std::uint32_t rowsFirst = LerpChannels(LerpChannels(Texel(s.top, o0), Texel(s.bottom, o0), fy),
                                                                 LerpChannels(Texel(s.top, o1), Texel(s.bottom, o1), fy), fx);
                    ASSERT_EQ(out[i], rowsFirst) << c.count << " fy " << fy << " at " << i;
                    const std::uint32_t pairFirst = LerpChannels(LerpChannels(Texel(s.top, o0), Texel(s.top, o1), fx),
                                                                 LerpChannels(Texel(s.bottom, o0), Texel(s.bottom, o1), fx), fy);
                    for (int shift = 0; shift < 32; shift += 8)
                        ASSERT_LE(std::abs(int((out[i] >> shift) & 0xFF) - int((pairFirst >> shift) & 0xFF)), 1);
                }
            }
        }
    }
}

// Rotated draws keep the pair-first order exactly, clamped texels included.
TEST(Sampler, BilinearAtFixedPointPositionsIsThePairFirstBlendWithClampedTexels) {
    std::mt19937 random(5);
    // Eight bytes of padding follow each row, so code that assumed rows of width * 4 bytes would
    // read the wrong texels.
    const int width = 23, height = 17, stride = width * 4 + 8;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(stride) * height);
    for (auto& b : data) b = static_cast<std::uint8_t>(random());
    // The bounds are smaller than the image, and clamping must stop at them. The texels outside
    // hold random data, so reading one would show up as a mismatch.
    const RectInt bounds{2, 1, 19, 14};
    // Lengths just below, at and above eight exercise both full groups and remainders.
    for (int n : {1, 7, 8, 9, 64, 333}) {
        std::vector<std::int32_t> tx(n), ty(n);
        for (int i = 0; i < n; ++i) {
            // Positions range from -4 up to 26 across and 20 down, beyond the bounds on all sides.
            tx[i] = static_cast<std::int32_t>(random() % (30 << 16)) - (4 << 16);
            ty[i] = static_cast<std::int32_t>(random() % (24 << 16)) - (4 << 16);
        }
        std::vector<std::uint32_t> out(n);
        SpanOps::SampleBilinearAt(data.data(), stride, bounds, tx.data(), ty.data(), n, out.data());
        auto texel = [&](int x, int y) {
            // Each neighbour is clamped on its own. Left of the bounds both become the same texel,
            // so the weight no longer matters.
            x = std::clamp(x, bounds.x, bounds.XMax() - 1), y = std::clamp(y, bounds.y, bounds.YMax() - 1);
            const std::uint8_t* p = data.data() + static_cast<std::size_t>(y) * stride + x * 4;
            return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        };
        for (int i = 0; i < n; ++i) {
            // The right shift rounds towards minus infinity, also for negative positions: -0.25
            // gives texel -1 with weight 192, three quarters of the way to texel 0.
            const int x = tx[i] >> 16, y = ty[i] >> 16;
            const unsigned fx = (tx[i] >> 8) & 0xFF, fy = (ty[i] >> 8) & 0xFF;
            const std::uint32_t expected = LerpChannels(LerpChannels(texel(x, y), texel(x + 1, y), fx),
                                                        LerpChannels(texel(x, y + 1), texel(x + 1, y + 1), fx), fy);
            ASSERT_EQ(out[i], expected) << n << " at " << i;
        }
    }
}

}  // namespace
