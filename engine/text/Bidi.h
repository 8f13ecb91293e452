#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// A paragraph prepared for display by FriBidi: embedding levels and Arabic letters in their
// joined presentation forms.
struct BidiParagraph {
    std::vector<char32_t> chars;  // same length as the input; a ligature's second char becomes LigatureFill
    std::vector<std::uint8_t> levels;
};

class Bidi {
public:
    static constexpr char32_t LigatureFill = 0xFEFF;

    // Right-to-left base direction with Arabic joining; without it the text stays as it is,
    // left to right.
    static BidiParagraph Analyze(std::span<const char32_t> chars, bool rightToLeft);
    // True when some char is a right-to-left letter (Hebrew, Arabic and the like).
    static bool HasRightToLeft(std::span<const char32_t> chars);
    // Indices of runs in visual order, left to right, from their levels.
    static std::vector<int> VisualOrder(std::span<const std::uint8_t> runLevels);
};

}  // namespace engine
