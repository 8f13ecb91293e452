/*
 * Shapes one run of chars into positioned glyphs with HarfBuzz. The chars go into a buffer shared
 * by all calls, each with its position as cluster, and the results are converted to pixels. Output
 * is empty for an invalid face or when nothing is left to shape.
 */
#include "engine/text/TextShaper.h"

#include "engine/text/Bidi.h"

#include <hb.h>

namespace engine {

void TextShaper::Shape(FontFace& face, std::span<const char32_t> chars, std::uint32_t firstCluster, bool rightToLeft,
                       bool plainScript, std::vector<ShapedGlyph>& out) {
    out.clear();
    if (!face.Valid() || chars.empty()) return;
    static hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_reset(buffer);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        // Fill left where a ligature swallowed a char, and carriage returns, take no space.
        if (c == Bidi::LigatureFill || c == '\r') continue;
        // The cluster counts skipped chars too, so glyphs still point at the right input char.
        hb_buffer_add(buffer, c, firstCluster + static_cast<std::uint32_t>(i));
    }
    if (hb_buffer_get_length(buffer) == 0) return;
    hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
    hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // Guessing fills in just what is unset, so the direction set above is kept.
    hb_buffer_guess_segment_properties(buffer);
    // This must follow the guess, which would overwrite an unset script; the common script avoids
    // Arabic joining.
    if (plainScript && hb_buffer_get_script(buffer) == HB_SCRIPT_ARABIC) hb_buffer_set_script(buffer, HB_SCRIPT_COMMON);
    hb_shape(face.HarfBuzzFont(), buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    out.reserve(count);
    // After shaping, codepoint holds a glyph index, and positions are in 1/64 pixel.
    for (unsigned i = 0; i < count; ++i)
        out.push_back({info[i].codepoint, info[i].cluster, pos[i].x_advance / 64.0f, pos[i].x_offset / 64.0f, pos[i].y_offset / 64.0f});
}

}  // namespace engine
