/*
 * Opens a font at a fixed pixel size and renders its glyphs to 8-bit coverage on demand. The
 * constructor sets up the FreeType face, its metrics and the HarfBuzz font; if FreeType refuses
 * the data, face_ stays null and later calls give glyph 0 or empty glyphs. GetGlyph renders
 * through the face's single glyph slot and copies the result into the cache.
 */
#include "engine/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return library;
}

// FreeType positions are in 1/64 pixel, so 896 becomes 14.0.
float FromFixed(FT_Pos v) { return static_cast<float>(v) / 64.0f; }

}  // namespace

FontFace::FontFace(std::shared_ptr<const std::vector<std::uint8_t>> data, int pixelSize)
    : data_(std::move(data)), pixelSize_(pixelSize) {
    FT_Library library = Library();
    if (!library || !data_ || data_->empty()) return;
    FT_Face face = nullptr;
    // FreeType reads from this memory without copying it, so data_ must live as long as the face.
    if (FT_New_Memory_Face(library, data_->data(), static_cast<FT_Long>(data_->size()), 0, &face) != 0) return;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        FT_Done_Face(face);
        return;
    }
    face_ = face;
    ascender_ = FromFixed(face->size->metrics.ascender);
    descender_ = -FromFixed(face->size->metrics.descender);
    lineHeight_ = FromFixed(face->size->metrics.height);
    if (lineHeight_ <= 0) lineHeight_ = ascender_ + descender_;
    // The HarfBuzz font takes its own reference to the face, so the destructor releases both.
    hbFont_ = hb_ft_font_create_referenced(face);
}

FontFace::~FontFace() {
    if (hbFont_) hb_font_destroy(hbFont_);
    if (face_) FT_Done_Face(face_);
}

// At 48 pixels this is 2; below 24 it stays at 1.
float FontFace::EmboldenAdvance() const { return std::max(1.0f, pixelSize_ / 24.0f); }

std::uint32_t FontFace::GlyphIndex(char32_t c) const { return face_ ? FT_Get_Char_Index(face_, c) : 0; }

const Glyph& FontFace::GetGlyph(std::uint32_t glyphIndex, bool embolden) {
    // Bit 32 holds the bold flag, above the 32-bit glyph index, so the two variants can't collide.
    std::uint64_t key = (static_cast<std::uint64_t>(embolden) << 32) | glyphIndex;
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    // The entry goes in before rendering, so a glyph that fails is cached empty and not tried
    // again. References to it survive later inserts, as unordered_map never moves its elements.
    Glyph& glyph = cache_[key];
    if (!face_ || FT_Load_Glyph(face_, glyphIndex, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return glyph;
    FT_GlyphSlot slot = face_->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return glyph;
    if (embolden) FT_Outline_Embolden(&slot->outline, static_cast<FT_Pos>(EmboldenAdvance() * 64));
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return glyph;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
    for (int y = 0; y < glyph.height; ++y) {
        // Rows are copied one at a time because the pitch may include padding, and a negative
        // pitch stores the bottom row first.
        const unsigned char* row = bitmap.pitch >= 0 ? bitmap.buffer + y * bitmap.pitch
                                                     : bitmap.buffer + (glyph.height - 1 - y) * -bitmap.pitch;
        std::memcpy(glyph.coverage.data() + static_cast<std::size_t>(y) * glyph.width, row, glyph.width);
    }
    return glyph;
}

}  // namespace engine
