#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;
struct hb_font_t;

namespace engine {

// A rendered glyph: 8-bit coverage, placed relative to the pen on the baseline.
struct Glyph {
    std::vector<std::uint8_t> coverage;
    int width = 0, height = 0;
    int left = 0, top = 0;  // from the pen to the bitmap's left edge / up to its top edge
};

// One font at one pixel size: the FreeType face, the HarfBuzz font over it and the glyph cache.
class FontFace {
public:
    FontFace(std::shared_ptr<const std::vector<std::uint8_t>> data, int pixelSize);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool Valid() const { return face_ != nullptr; }
    int PixelSize() const { return pixelSize_; }
    float Ascender() const { return ascender_; }
    float Descender() const { return descender_; }  // positive, below the baseline
    float LineHeight() const { return lineHeight_; }
    // Extra advance of synthetic bold, in pixels.
    float EmboldenAdvance() const;

    std::uint32_t GlyphIndex(char32_t c) const;
    hb_font_t* HarfBuzzFont() const { return hbFont_; }
    // Cached; synthetic bold is a separate entry.
    const Glyph& GetGlyph(std::uint32_t glyphIndex, bool embolden);
    std::size_t CachedGlyphs() const { return cache_.size(); }

private:
    std::shared_ptr<const std::vector<std::uint8_t>> data_;
    FT_FaceRec_* face_ = nullptr;
    hb_font_t* hbFont_ = nullptr;
    int pixelSize_;
    float ascender_ = 0, descender_ = 0, lineHeight_ = 0;
    std::unordered_map<std::uint64_t, Glyph> cache_;
};

}  // namespace engine
