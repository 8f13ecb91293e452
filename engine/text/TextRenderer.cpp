/*
 * Paints a finished layout glyph by glyph, fetching each coverage bitmap from its face, which
 * renders it on first use. The layout isn't changed, so it can be drawn again with another
 * transform or tint.
 */
#include "engine/text/TextRenderer.h"

#include "engine/render/Color.h"

#include <cmath>

namespace engine {

void TextRenderer::Draw(Painter& painter, const TextLayout& layout, const Matrix2D& transform, Color32 tint) {
    // lround has no defined result for NaN or infinity, so such an offset draws nothing.
    if (tint.a == 0 || !std::isfinite(transform.tx) || !std::isfinite(transform.ty)) return;
    const bool aligned = transform.IsTranslation();
    for (const LaidOutGlyph& g : layout.glyphs) {
        const Glyph& glyph = g.face->GetGlyph(g.glyph, g.embolden);
        // Spaces and glyphs that failed to render have no pixels.
        if (glyph.coverage.empty()) continue;
        AlphaMask mask{glyph.coverage.data(), glyph.width, glyph.height, glyph.width};
        Color32 color = Multiply(g.color, tint);
        if (aligned) {
            // Rounding the pen before adding the whole-pixel bearing keeps the bitmap on the pixel
            // grid: 10.3 + 4.4 goes to 15.
            int x = static_cast<int>(std::lround(transform.tx + g.x)) + glyph.left;
            int y = static_cast<int>(std::lround(transform.ty + g.y)) - glyph.top;
            painter.DrawMask(mask, x, y, color);
        } else {
            Rect rect{std::round(g.x) + glyph.left, std::round(g.y) - glyph.top, float(glyph.width), float(glyph.height)};
            painter.DrawMask(mask, rect, transform, color);
        }
    }
}

}  // namespace engine
