#pragma once
#include "engine/render/Geometry.h"
#include "engine/text/Font.h"
#include "engine/text/RichText.h"

#include <string_view>
#include <vector>

namespace engine {

enum class HorizontalAlignment { Left, Center, Right };
enum class VerticalAlignment { Top, Middle, Bottom };

// What a label asks of the layout. Sizes and the box are in target pixels.
struct TextSettings {
    FontPtr font;
    FontPtr boldFont;  // <b> uses it when set, else the regular font emboldened
    FontPtr fallbackFont;  // for chars the font lacks (Latin inside Arabic text, say)
    float fontSize = 14;
    Color32 color{255, 255, 255, 255};
    HorizontalAlignment alignment = HorizontalAlignment::Left;
    VerticalAlignment verticalAlignment = VerticalAlignment::Top;
    float width = 0, height = 0;  // the label's box; width 0: no wrapping, alignment around x = 0
    bool wrap = true;             // word wrap within `width`
    bool richText = false;
    // Right-to-left base direction, bidirectional ordering and Arabic joining (the
    // right-to-left label), for text that holds a right-to-left letter; other text is laid
    // out left to right. Plain labels show chars in the order given, unshaped.
    bool rightToLeft = false;
    float lineSpacing = 1;
    float sizeTagScale = 1;  // pixels per unit of <size=N>
};

struct LaidOutGlyph {
    FontFace* face;
    std::uint32_t glyph;
    bool embolden;
    float x, y;  // pen position on the baseline, from the box's top-left
    Color32 color;
    std::uint32_t sourceChar;  // index of the char (code point) in the source text
};

struct TextLine {
    std::uint32_t startChar;  // first char of the line, as a code point index of the source text
    std::uint32_t startByte;  // the same as a byte offset into the UTF-8 source
    float x, top, baseline, width, height;
};

// Glyphs placed line by line. Holds its fonts, so glyph faces stay valid with the layout.
struct TextLayout {
    std::vector<LaidOutGlyph> glyphs;
    std::vector<TextLine> lines;  // at least one, also for empty text
    float width = 0, height = 0;  // widest line, sum of line heights
    std::vector<FontPtr> fonts;

    // Invalid UTF-8 is shown as U+FFFD; without a font the layout has lines but no glyphs.
    static TextLayout Build(const TextSettings& settings, std::string_view text);
};

}  // namespace engine
