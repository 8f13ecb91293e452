/*
 * Turns one line of text into glyph ids in two ways so that a test can compare them. Logical text
 * is cut into runs of equal bidi level and each run is shaped by itself; text already in visual
 * order goes through a single left-to-right pass. Both ways end in TextShaper and keep only the
 * ids, so positions play no part in a comparison.
 */
#include "tests/arabic/HarfBuzzReference.h"

#include <fribidi.h>

#include "engine/text/Bidi.h"
#include "engine/text/TextShaper.h"

namespace arabic_test {

namespace {
std::vector<std::uint32_t> Ids(const std::vector<engine::ShapedGlyph>& glyphs) {
    std::vector<std::uint32_t> ids;
    for (const auto& g : glyphs) ids.push_back(g.glyph);
    return ids;
}
}  // namespace

std::vector<std::uint32_t> HarfBuzzGlyphs(engine::FontFace& face, const std::u32string& logical) {
    const auto n = static_cast<FriBidiStrIndex>(logical.size());
    if (n == 0) return {};
    std::vector<FriBidiChar> text(logical.begin(), logical.end());
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n);
    fribidi_get_bidi_types(text.data(), n, types.data());
    fribidi_get_bracket_types(text.data(), n, types.data(), brackets.data());
    // FriBidi takes the base direction as input here, so a line that begins with Latin or digits
    // is still laid out from the right.
    FriBidiParType base = FRIBIDI_PAR_RTL;
    fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data());

    struct Run {
        std::size_t begin, end;
        std::uint8_t level;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < logical.size(); ++i) {
        // Only a change of level cuts: levels 1 1 2 2 1 give the runs [0,2), [2,4) and [4,5).
        if (!runs.empty() && runs.back().level == levels[i]) runs.back().end = i + 1;
        else runs.push_back({i, i + 1, std::uint8_t(levels[i])});
    }
    std::vector<std::uint8_t> runLevels;
    for (const Run& r : runs) runLevels.push_back(r.level);
    std::vector<std::uint32_t> ids;
    std::vector<engine::ShapedGlyph> shaped;
    for (int index : engine::Bidi::VisualOrder(runLevels)) {
        const Run& r = runs[index];
        // Shape gets only the run's own characters, so no letter joins across a level change. Odd
        // levels run right to left: level 1 passes true, level 2 false.
        engine::TextShaper::Shape(face, std::u32string_view(logical).substr(r.begin, r.end - r.begin), 0, r.level % 2 == 1, false, shaped);
        for (std::uint32_t id : Ids(shaped)) ids.push_back(id);
    }
    return ids;
}

std::vector<std::uint32_t> PlainLabelGlyphs(engine::FontFace& face, const std::u32string& shown) {
    std::vector<engine::ShapedGlyph> shaped;
    engine::TextShaper::Shape(face, shown, 0, false, true, shaped);
    return Ids(shaped);
}

}  // namespace arabic_test
