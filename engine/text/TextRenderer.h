#pragma once
#include "engine/render/Painter.h"
#include "engine/text/TextLayout.h"

namespace engine {

class TextRenderer {
public:
    // Draws the glyphs with their colours times `tint`; `transform` maps the layout's box
    // (top-left at 0, 0) to target pixels. A plain translation draws pixel-aligned glyphs;
    // scaled or rotated labels are resampled, so lay out at the drawn size where possible.
    static void Draw(Painter& painter, const TextLayout& layout, const Matrix2D& transform,
                     Color32 tint = {255, 255, 255, 255});
};

}  // namespace engine
