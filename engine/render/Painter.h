#pragma once
#include "engine/render/Bitmap.h"
#include "engine/render/Geometry.h"
#include "engine/render/ImageDraw.h"
#include "engine/render/SpanOps.h"
#include "engine/render/SpriteCache.h"

#include <cstdint>
#include <vector>

namespace engine {

// An 8-bit coverage image (glyphs): `stride` bytes per row.
struct AlphaMask {
    const std::uint8_t* data = nullptr;
    int width = 0, height = 0, stride = 0;
};

// Paints into a straight-alpha RGBA bitmap with source-over blending; pixels are covered when
// their centre lies inside a shape. The clip rectangle limits every operation except Clear.
// Keep one painter per target across frames: it reuses its scratch buffers and its cache of
// sprites resampled to the sizes they are drawn at.
class Painter {
public:
    explicit Painter(Bitmap& target);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    Bitmap& Target() { return target_; }
    void SetClip(const RectInt& clip);
    void ResetClip();
    // The clip intersected with the target as it is now (the whole target without a clip).
    RectInt Clip() const;

    void Clear(Color32 color);
    void FillRect(const Rect& rect, Color32 color);
    void FillQuad(const Rect& rect, const Matrix2D& transform, Color32 color);
    void DrawImage(const ImageDraw& image);
    // Coverage times `color`, the mask's top-left at pixel (x, y).
    void DrawMask(const AlphaMask& mask, int x, int y, Color32 color);
    // The same through a transform (scaled or rotated text): `rect` is where the mask lies in
    // local space.
    void DrawMask(const AlphaMask& mask, const Rect& rect, const Matrix2D& transform, Color32 color);

private:
    struct Source;
    struct Span;
    void Rasterize(const Source& source, const Rect& cover, const Matrix2D& transform, Color32 tint);
    template <class Generate>
    void ForEachSpan(const Rect& cover, const Matrix2D& transform, Generate&& generate);
    bool DrawCached(const Source& source, const ImageDraw& image, const Rect& cover);

    Bitmap& target_;
    RectInt clip_;
    bool clipped_ = false;
    std::vector<std::uint32_t> colors_;
    std::vector<std::int32_t> texelX_, texelY_;
    SpanOps::Columns columns_;
    SpriteCache cache_;
};

}  // namespace engine
