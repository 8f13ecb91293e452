#pragma once
#include "engine/render/Bitmap.h"

#include <cstdint>
#include <vector>

namespace engine {

struct TextStyle {
    Color32 color{255, 255, 255, 255};
    bool bold = false;
    float size = 14;  // pixels
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// Text without its tags, each char with its style and its index in the source.
struct StyledText {
    std::vector<char32_t> chars;
    std::vector<std::uint32_t> sourceIndex;  // one extra entry: the source length
    std::vector<std::uint16_t> style;
    std::vector<TextStyle> styles;
};

// The rich text tags of labels: <b>, <color=#RRGGBB> or <color=#RRGGBBAA>, <size=N>, each
// closed by its </...>. A tag that is malformed, unknown or closes nothing stays as text.
class RichText {
public:
    // With `rich` false every char keeps the base style. <size=N> is scaled by `sizeScale`.
    static StyledText Parse(const std::vector<char32_t>& source, const TextStyle& base, bool rich, float sizeScale = 1);
};

}  // namespace engine
