#pragma once
#include "engine/text/FontFace.h"

#include <cstdint>
#include <span>

struct hb_buffer_t;

namespace engine {

struct ShapedGlyph {
    std::uint32_t glyph;
    std::uint32_t cluster;  // index of the first char of the run's input that made it
    float advance, offsetX, offsetY;  // pixels, y up
};

// HarfBuzz shaping of one run of a single face and direction. Main thread only.
class TextShaper {
public:
    // Glyphs come out in visual order (left to right). `plainScript` keeps complex scripts
    // unshaped, as a plain label that shows already-shaped text needs.
    static void Shape(FontFace& face, std::span<const char32_t> chars, std::uint32_t firstCluster, bool rightToLeft,
                      bool plainScript, std::vector<ShapedGlyph>& out);
};

}  // namespace engine
