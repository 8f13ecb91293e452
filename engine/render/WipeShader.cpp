/*
 * Copies the source frame to the target, then paints one colour over the pixels whose pattern
 * brightness is below a threshold. The pattern is first reduced to a byte per texel and then
 * sampled row by row, so the work per pixel is a lookup and a compare. An opaque colour is stored
 * directly, a translucent one is blended. The early exits leave the plain copy as the result.
 */
#include "engine/render/WipeShader.h"

#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/PixelOps.h"

#include <cmath>
#include <vector>

namespace engine {

ShaderPtr WipeShader::Create() { return std::make_shared<Shader>(Name, &WipeShader::Run); }

void WipeShader::Run(const Material& material, const Bitmap& source, Bitmap& target) {
    if (&source != &target) Graphics::Copy(source, target);
    if (!target.Consistent()) return;
    float cutoff = material.GetFloat(Cutoff);
    // Written as a negated test so that NaN also leaves the frame untouched.
    if (!(cutoff > 0)) return;
    // Pattern bytes are compared with cutoff * 256, so 1 covers even the brightest value.
    const unsigned threshold = static_cast<unsigned>(std::lround(std::min(cutoff, 1.0f) * 256.0f));
    const std::uint32_t color = PixelOps::Premultiply(ToColor32(material.GetColor(ColorProperty)));
    if (PixelOps::AlphaOf(color) == 0) return;
    const bool opaque = PixelOps::AlphaOf(color) == 255;
    auto cover = [color, opaque](std::uint8_t* p) {
        PixelOps::Store(p, opaque ? color : PixelOps::Over(PixelOps::Load(p), color));
    };

    TexturePtr texture = material.GetTexture(TransitionTex);
    const int w = target.width, h = target.height;
    if (!texture || texture->Empty() || !texture->Pixels().Consistent()) {
        // Missing brightness counts as 0, so any positive cutoff covers the whole frame.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) cover(target.Row(y) + x * 4);
        return;
    }
    // Brightness of every pattern texel, then nearest sampling over the frame.
    const Bitmap& pattern = texture->Pixels();
    std::vector<std::uint8_t> brightness(static_cast<std::size_t>(pattern.width) * pattern.height);
    for (std::size_t i = 0; i < brightness.size(); ++i) {
        const std::uint8_t* p = pattern.pixels.data() + i * 4;
        // The weights add up to 256, so white gives (65280 + 128) >> 8 = 255 and fits a byte.
        brightness[i] = static_cast<std::uint8_t>((p[0] * 77 + p[1] * 150 + p[2] * 29 + 128) >> 8);
    }
    std::vector<int> column(w);
    // The 64-bit product cannot overflow, and x < w keeps the index below the pattern width: 2
    // texels over 4 pixels give 0, 0, 1, 1.
    for (int x = 0; x < w; ++x) column[x] = static_cast<int>(static_cast<std::int64_t>(x) * pattern.width / w);
    // Pattern values along a frame row; neighbouring frame rows often share a pattern row.
    std::vector<std::uint8_t> values(w);
    int valuesRow = -1;
    for (int y = 0; y < h; ++y) {
        const int patternY = static_cast<int>(static_cast<std::int64_t>(y) * pattern.height / h);
        if (patternY != valuesRow) {
            const std::uint8_t* patternRow = brightness.data() + static_cast<std::size_t>(patternY) * pattern.width;
            for (int x = 0; x < w; ++x) values[x] = patternRow[column[x]];
            valuesRow = patternY;
        }
        std::uint8_t* row = target.Row(y);
        if (opaque) {
            for (int x = 0; x < w; ++x) {
                std::uint32_t p = PixelOps::Load(row + x * 4);
                PixelOps::Store(row + x * 4, values[x] < threshold ? color : p);
            }
        } else {
            for (int x = 0; x < w; ++x)
                if (values[x] < threshold) cover(row + x * 4);
        }
    }
}

}  // namespace engine
