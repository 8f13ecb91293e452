/*
 * Prepares right-to-left text for drawing. Analyze uses FriBidi to give each char an embedding
 * level and to join Arabic letters, keeping the length so indices still match the input.
 * VisualOrder then turns the levels of whole runs into their left-to-right drawing order.
 */
#include "engine/text/Bidi.h"

#include <fribidi.h>

#include <algorithm>
#include <numeric>

namespace engine {

BidiParagraph Bidi::Analyze(std::span<const char32_t> chars, bool rightToLeft) {
    BidiParagraph p;
    p.chars.assign(chars.begin(), chars.end());
    // This plain result, the input chars all at level 0, is also what comes back if FriBidi fails
    // below.
    p.levels.assign(chars.size(), 0);
    if (!rightToLeft || chars.empty()) return p;

    const auto n = static_cast<FriBidiStrIndex>(chars.size());
    std::vector<FriBidiChar> text(chars.begin(), chars.end());
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n);
    std::vector<FriBidiArabicProp> joining(n);
    fribidi_get_bidi_types(text.data(), n, types.data());
    fribidi_get_bracket_types(text.data(), n, types.data(), brackets.data());
    FriBidiParType base = FRIBIDI_PAR_RTL;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) == 0) return p;
    // Joining needs the levels found above, and shaping needs the joined properties, so these
    // calls must keep their order.
    fribidi_get_joining_types(text.data(), n, joining.data());
    fribidi_join_arabic(types.data(), n, levels.data(), joining.data());
    // Mirroring is left to HarfBuzz, which mirrors the brackets of right-to-left runs itself.
    fribidi_shape(FRIBIDI_FLAGS_ARABIC, levels.data(), n, joining.data(), text.data());
    // FriBidi leaves the ligature on the second char; keep it on the first (logical) one.
    for (FriBidiStrIndex i = 0; i + 1 < n; ++i)
        if (text[i] == LigatureFill && chars[i] != LigatureFill) std::swap(text[i], text[i + 1]), ++i;
    p.chars.assign(text.begin(), text.end());
    p.levels.assign(levels.begin(), levels.end());
    return p;
}

// Only strong right-to-left letters count; digits and punctuation, Arabic digits included, do not.
bool Bidi::HasRightToLeft(std::span<const char32_t> chars) {
    for (char32_t c : chars) {
        FriBidiCharType type = fribidi_get_bidi_type(c);
        if (type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL) return true;
    }
    return false;
}

// Levels {1, 2, 2} start as 0, 1, 2. Level 2 reverses the last two to 0, 2, 1, then level 1
// reverses everything to 1, 2, 0: the level 2 runs keep their own order, left of the first run.
std::vector<int> Bidi::VisualOrder(std::span<const std::uint8_t> runLevels) {
    std::vector<int> order(runLevels.size());
    std::iota(order.begin(), order.end(), 0);
    if (runLevels.empty()) return order;
    std::uint8_t highest = *std::max_element(runLevels.begin(), runLevels.end());
    std::uint8_t lowestOdd = 255;
    for (std::uint8_t l : runLevels)
        if (l % 2 == 1) lowestOdd = std::min(lowestOdd, l);
    // 255 still standing means no run has an odd level, so nothing is reversed.
    if (lowestOdd == 255) return order;
    // Reverse every maximal sequence at or above each level, from the highest down.
    for (int level = highest; level >= lowestOdd; --level) {
        for (std::size_t i = 0; i < order.size();) {
            // Levels are looked up through `order`, as earlier passes have already moved the runs.
            if (runLevels[order[i]] < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < order.size() && runLevels[order[j]] >= level) ++j;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    return order;
}

}  // namespace engine
