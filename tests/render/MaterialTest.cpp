/*
 * Checks that materials hold named properties and that Blit runs a material's shader from a source
 * bitmap to a target. Most tests build a wipe material from a cutoff, a colour and a pattern
 * texture, blit a plain grey frame through it, and look at which pixels took the colour. The rest
 * cover copying without a shader and shaders registered by a test.
 */
#include "engine/render/Material.h"

#include "engine/render/Graphics.h"
#include "engine/render/WipeShader.h"
#include "tests/render/PixelTestUtil.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr Color32 kGrey{100, 100, 100, 255};

Bitmap Frame(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.Set(x, y, kGrey);
    return b;
}

// A 4x1 pattern: brightness 0, 85, 170, 255 from left to right.
TexturePtr Ramp() {
    auto t = Texture::Create(4, 1);
    for (int x = 0; x < 4; ++x) {
        auto v = std::uint8_t(x * 85);
        t->EditPixels().Set(x, 0, {v, v, v, 255});
    }
    return t;
}

// A null pattern is allowed here, and one test relies on it.
Material Wipe(float cutoff, TexturePtr pattern) {
    Material m(Shader::Find(WipeShader::Name));
    m.SetFloat("_Cutoff", cutoff);
    m.SetColor("_Color", {0, 0, 0, 1});
    m.SetTexture("_TransitionTex", std::move(pattern));
    return m;
}

TEST(MaterialTest, PropertiesAreNamedAndCopiesAreIndependent) {
    Material a(Shader::Find(WipeShader::Name));
    ASSERT_TRUE(a.GetShader());
    EXPECT_EQ(a.GetFloat("_Cutoff", -1), -1);
    a.SetFloat("_Cutoff", 0.25f);
    a.SetColor("_Color", {1, 0, 0, 1});
    a.SetTexture("_TransitionTex", Ramp());
    Material b = a;
    b.SetFloat("_Cutoff", 0.75f);
    EXPECT_EQ(a.GetFloat("_Cutoff"), 0.25f);
    EXPECT_EQ(b.GetFloat("_Cutoff"), 0.75f);
    EXPECT_EQ(b.GetColor("_Color"), (Color{1, 0, 0, 1}));
    // A copied material has its own numbers and colours but points to the same texture object.
    EXPECT_EQ(a.GetTexture("_TransitionTex"), b.GetTexture("_TransitionTex"));
    EXPECT_FALSE(a.GetTexture("_Other"));
    EXPECT_FALSE(Shader::Find("No/Such"));
}

TEST(MaterialTest, WipeCoversThePixelsWhosePatternIsBelowTheCutoff) {
    // The ramp's brightness is 0, 0.33, 0.67 and 1, so a cutoff of 0.5 covers two columns. At 1
    // the white column is covered too, although 1 is not below 1, so a finished wipe leaves no
    // gap. Cutoffs outside 0 to 1 act like the nearer end.
    struct Case {
        float cutoff;
        const char* covered;  // per column, '#' = wiped to black
    } cases[] = {{0, "...."}, {0.2f, "#..."}, {0.5f, "##.."}, {0.9f, "###."}, {1, "####"}, {-3, "...."}, {7, "####"}};
    for (const Case& c : cases) {
        Bitmap source = Frame(8, 2), target;
        Material m = Wipe(c.cutoff, Ramp());
        Graphics::Blit(source, target, &m);
        ASSERT_EQ(target.width, 8);
        std::string got;
        // The four texels stretch over eight pixels, two each, so every second pixel stands for
        // one column.
        for (int x = 0; x < 8; x += 2) got += target.At(x, 1) == Color32{0, 0, 0, 255} ? '#' : '.';
        EXPECT_EQ(got, c.covered) << "cutoff " << c.cutoff;
        for (int x = 0; x < 8; ++x) EXPECT_TRUE(target.At(x, 0) == target.At(x, 1));
        EXPECT_EQ(source.At(0, 0), kGrey);  // the source is left alone
    }
}

TEST(MaterialTest, WipeRunsInPlaceAndBlendsATranslucentColour) {
    Bitmap frame = Frame(4, 1);
    Material m = Wipe(0.5f, Ramp());
    m.SetColor("_Color", {1, 1, 1, 0.5f});
    Graphics::Blit(frame, frame, &m);
    // Half white over grey gives 0.5 * 255 + 0.5 * 100 = 177.5. The last pixel's pattern is 1,
    // above the cutoff, so it stays grey.
    EXPECT_TRUE(test::Near(frame.At(0, 0), {178, 178, 178, 255}));
    EXPECT_EQ(frame.At(3, 0), kGrey);
}

TEST(MaterialTest, WipeWithoutPatternCoversEverythingOnceStarted) {
    Bitmap frame = Frame(3, 3);
    Material m = Wipe(0.01f, nullptr);
    Graphics::Blit(frame, frame, &m);
    EXPECT_EQ(frame.At(2, 2), (Color32{0, 0, 0, 255}));
}

TEST(MaterialTest, BlitWithoutMaterialCopies) {
    Bitmap source = Frame(3, 2), target(1, 1);
    Graphics::Blit(source, target, nullptr);
    // The 1x1 target must have taken the source's size.
    EXPECT_EQ(target.pixels, source.pixels);
    Material shaderless;
    Bitmap other;
    Graphics::Blit(source, other, &shaderless);
    EXPECT_EQ(other.pixels, source.pixels);
}

TEST(MaterialTest, RegisteredShadersAreFoundByName) {
    // Skips each fourth byte, the alpha. A byte is read and written at the same index, so the loop
    // also works when source and target are one bitmap, as below: 255 - 100 = 155.
    Shader::Register(std::make_shared<Shader>("Test/Invert", [](const Material&, const Bitmap& s, Bitmap& t) {
        for (std::size_t i = 0; i < t.pixels.size(); ++i)
            if (i % 4 != 3) t.pixels[i] = std::uint8_t(255 - s.pixels[i]);
    }));
    Material m(Shader::Find("Test/Invert"));
    Bitmap frame = Frame(1, 1);
    Graphics::Blit(frame, frame, &m);
    EXPECT_EQ(frame.At(0, 0), (Color32{155, 155, 155, 255}));
}

}  // namespace
}  // namespace engine
