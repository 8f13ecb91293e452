/*
 * Checks the integer pixel blending of PixelOps against a floating-point reference, along with the
 * channel tint and the Color32 to Color round trip. Blending takes a packed destination and a
 * premultiplied source; the packed result is unpacked again so that it can be compared channel by
 * channel.
 */
#include "engine/render/PixelOps.h"

#include "engine/render/Color.h"
#include "tests/render/PixelTestUtil.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::Near;

// The first channel sits in the lowest byte and alpha in the highest; each cast keeps only the low
// eight bits of the shifted value.
Color32 Unpack(std::uint32_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// Source-over in floating point, straight alpha in and out.
Color32 Reference(Color32 dst, Color32 src) {
    Color d = ToColor(dst), s = ToColor(src);
    float a = s.a + d.a * (1 - s.a);
    // With no coverage at all the division by a below would be by zero.
    if (a == 0) return {0, 0, 0, 0};
    auto ch = [&](float sc, float dc) { return (sc * s.a + dc * d.a * (1 - s.a)) / a; };
    return ToColor32({ch(s.r, d.r), ch(s.g, d.g), ch(s.b, d.b), a});
}

TEST(PixelOpsTest, SourceOverMatchesTheFormula) {
    const Color32 cases[][2] = {
        {{10, 20, 30, 255}, {200, 100, 50, 255}},   // opaque source replaces
        {{10, 20, 30, 255}, {200, 100, 50, 0}},     // invisible source keeps
        {{0, 0, 255, 255}, {255, 0, 0, 128}},       // half red over blue
        {{255, 255, 255, 255}, {0, 0, 0, 64}},
        {{0, 255, 0, 128}, {255, 0, 0, 128}},       // translucent destination
        {{0, 0, 0, 0}, {90, 180, 45, 77}},          // onto transparent: the source itself
        {{200, 10, 10, 3}, {10, 200, 10, 250}},
    };
    for (const auto& c : cases) {
        Color32 dst = c[0], src = c[1];
        Color32 got = Unpack(PixelOps::Over(PixelOps::Pack(dst), PixelOps::Premultiply(src)));
        Color32 want = Reference(dst, src);
        if (want.a == 0) continue;
        EXPECT_TRUE(Near(got, want, 2)) << "dst a=" << int(dst.a) << " src a=" << int(src.a);
    }
}

TEST(PixelOpsTest, HalfRedOverBlueIsAnEvenMix) {
    Color32 got = Unpack(PixelOps::Over(PixelOps::Pack({0, 0, 255, 255}), PixelOps::Premultiply({255, 0, 0, 128})));
    // Source alpha 128 of 255 leaves 127 parts for the destination: red 255 * 128 / 255 = 128,
    // blue 255 * 127 / 255 = 127.
    EXPECT_TRUE(Near(got, {128, 0, 127, 255}));
}

TEST(PixelOpsTest, TintMultipliesChannels) {
    // Each channel is a * b / 255, so 255 acts as one: 255 with 128 gives 128, and 0 stays 0.
    EXPECT_EQ(Multiply({255, 128, 0, 255}, {128, 255, 255, 128}), (Color32{128, 128, 0, 128}));
    EXPECT_EQ(ToColor32(ToColor({1, 2, 3, 4})), (Color32{1, 2, 3, 4}));
}

}  // namespace
}  // namespace engine
