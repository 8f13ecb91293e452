#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/FontFace.h"

namespace arabic_test {

// The glyphs HarfBuzz chooses for a logical line in a right-to-left paragraph, left to right:
// levels from FriBidi's bidirectional algorithm, each run shaped by HarfBuzz in its own
// direction and script, the runs in visual order.
std::vector<std::uint32_t> HarfBuzzGlyphs(engine::FontFace& face, const std::u32string& logical);

// The glyphs the plain text label draws for already shaped text: HarfBuzz left to right with
// the Arabic script's shaping off.
std::vector<std::uint32_t> PlainLabelGlyphs(engine::FontFace& face, const std::u32string& shown);

}  // namespace arabic_test
