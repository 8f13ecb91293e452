/*
 * Paints rectangles, sprites and coverage masks into a bitmap, source-over, through an affine
 * transform. The public draw calls describe their input as a Source plus a local rectangle to
 * cover; Rasterize then turns each row of covered pixels into premultiplied colours in a scratch
 * buffer and blends them. ForEachSpan decides which pixels those are by mapping pixel centres back
 * to local space. Upright sprites first try a shorter path that blends pixels already resampled to
 * their size on screen, and fall back to Rasterize when it declines. Each path stays inside
 * Clip(), except Clear, which covers the whole target.
 */
#include "engine/render/Painter.h"

#include "engine/render/PixelOps.h"
#include "engine/render/SpanOps.h"
#include "engine/render/TexelMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

using namespace PixelOps;

// What Rasterize samples. A default one is Solid and needs no data; Rgba has four premultiplied
// bytes per texel and Alpha one coverage byte. `data` and `radial` are borrowed, so what they
// point to must outlive the Rasterize call.
struct Painter::Source {
    enum class Kind { Solid, Rgba, Alpha } kind = Kind::Solid;
    const std::uint8_t* data = nullptr;
    int stride = 0;
    RectInt bounds;  // texels that may be read
    bool bilinear = true;
    AxisMap mapX, mapY;
    const RadialMask* radial = nullptr;
};

namespace {

inline int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Coverage masks through any transform (scaled or rotated glyphs): texel coordinates per pixel.
template <bool Bilinear>
void SampleMaskAt(const std::uint8_t* data, int stride, const RectInt& bounds, const std::int32_t* tx, const std::int32_t* ty,
                  int n, std::uint32_t* out) {
    const int xLo = bounds.x, xHi = bounds.XMax() - 1, yLo = bounds.y, yHi = bounds.YMax() - 1;
    auto texel = [&](int x, int y) -> std::uint32_t { return data[static_cast<std::ptrdiff_t>(y) * stride + x]; };
    for (int i = 0; i < n; ++i) {
        // Coordinates are 16.16 fixed point: 0x28000 is 2.5, giving texel 2 and, from the next
        // eight bits, a weight of 128 towards texel 3. The shift rounds down, so -0.25 belongs to
        // texel -1 and is clamped.
        int x0 = tx[i] >> 16, y0 = ty[i] >> 16;
        if constexpr (!Bilinear) {
            out[i] = texel(ClampInt(x0, xLo, xHi), ClampInt(y0, yLo, yHi));
        } else {
            unsigned fx = (tx[i] >> 8) & 0xFF, fy = (ty[i] >> 8) & 0xFF;
            // Both texels of a pair are clamped separately, so a sample past the border repeats
            // the edge texel instead of reading a neighbour outside `bounds`.
            int xa = ClampInt(x0, xLo, xHi), xb = ClampInt(x0 + 1, xLo, xHi);
            int ya = ClampInt(y0, yLo, yHi), yb = ClampInt(y0 + 1, yLo, yHi);
            std::uint32_t top = SpanOps::Lerp(texel(xa, ya), texel(xb, ya), fx);
            std::uint32_t bottom = SpanOps::Lerp(texel(xa, yb), texel(xb, yb), fx);
            out[i] = SpanOps::Lerp(top, bottom, fy);
        }
    }
}

// Point-sampled images through any transform.
void SamplePointAt(const std::uint8_t* data, int stride, const RectInt& bounds, const std::int32_t* tx, const std::int32_t* ty,
                   int n, std::uint32_t* out) {
    const int xLo = bounds.x, xHi = bounds.XMax() - 1, yLo = bounds.y, yHi = bounds.YMax() - 1;
    for (int i = 0; i < n; ++i)
        out[i] = Load(data + static_cast<std::ptrdiff_t>(ClampInt(ty[i] >> 16, yLo, yHi)) * stride +
                      ClampInt(tx[i] >> 16, xLo, xHi) * 4);
}

// First pixel whose centre lies at or after `edge` along an axis (the coverage rule).
inline int FirstPixel(float edge) { return static_cast<int>(std::ceil(edge - 0.5f)); }

// Narrows [x0, x1) to the pixels whose centre maps inside [lo, hi) along one local axis,
// where the coordinate is k * (x + 0.5) + base.
void Limit(float k, float base, float lo, float hi, int& x0, int& x1) {
    // When the coordinate hardly changes along the row, dividing by k would blow up; the whole
    // span is kept or dropped by its first pixel. The negated test also drops it when the
    // coordinate is NaN.
    if (std::fabs(k) < 1e-9f) {
        float u = k * (x0 + 0.5f) + base;
        if (!(u >= lo && u < hi)) x1 = x0;
        return;
    }
    // With k = 0.5, base = 0 and the range [2, 5), a is 3.5 and b is 9.5, so pixels 4 to 9 remain:
    // their centres map to 2.25 up to 4.75. Clamping comes before the conversion to int, since a
    // small k can give values no int holds.
    float a = (lo - base) / k - 0.5f, b = (hi - base) / k - 0.5f;
    float fx0 = static_cast<float>(x0), fx1 = static_cast<float>(x1);
    if (k > 0) {
        x0 = std::max(x0, static_cast<int>(std::ceil(std::clamp(a, fx0, fx1))));
        x1 = std::min(x1, static_cast<int>(std::ceil(std::clamp(b, fx0, fx1))));
    } else {
        // A negative k swaps the roles of the limits: `lo` now ends the span and is included,
        // while `hi` starts it and is excluded, hence floor + 1 in place of ceil. The clamp starts
        // one lower so that the result can still be x0 itself.
        x1 = std::min(x1, static_cast<int>(std::floor(std::clamp(a, fx0 - 1, fx1))) + 1);
        x0 = std::max(x0, static_cast<int>(std::floor(std::clamp(b, fx0 - 1, fx1))) + 1);
    }
}

// Texel pairs and weights for `count` pixels whose local coordinate starts at u0 and steps by du.
void BuildColumns(const AxisMap& map, bool bilinear, int lo, int hi, float u0, float du, int count, SpanOps::Columns& out) {
    out.Resize(count);
    // The range starts inverted so that the first column sets both ends; afterwards lo and hi are
    // the smallest and largest byte offsets in the table.
    out.lo = hi * 4;
    out.hi = lo * 4;
    for (int x = 0; x < count; ++x) {
        std::int32_t t = map.Fixed(u0 + du * x, bilinear);
        int a = t >> 16;
        int first = ClampInt(a, lo, hi), second = ClampInt(a + 1, lo, hi);
        out.offset0[x] = first * 4;
        out.offset1[x] = second * 4;
        // The weight is dropped where clamping made both texels the same, and for point sampling,
        // where only the first texel counts. For t = 0x28000 the offsets are 8 and 12 with weight
        // 128.
        out.fx[x] = static_cast<std::uint16_t>(bilinear && first != second ? (t >> 8) & 0xFF : 0);
        out.lo = std::min(out.lo, first * 4);
        out.hi = std::max(out.hi, second * 4);
    }
}

// The vertical counterpart of BuildColumns for a single row: two texel rows, clamped to lo..hi,
// and the weight between them. The pointers lead into the source's data, not into a copy.
SpanOps::Row MakeRow(const AxisMap& map, bool bilinear, const std::uint8_t* data, int stride, int lo, int hi, float v) {
    std::int32_t t = map.Fixed(v, bilinear);
    int a = t >> 16;
    int top = ClampInt(a, lo, hi), bottom = ClampInt(a + 1, lo, hi);
    return {data + static_cast<std::ptrdiff_t>(top) * stride, data + static_cast<std::ptrdiff_t>(bottom) * stride,
            static_cast<std::uint16_t>(bilinear && top != bottom ? (t >> 8) & 0xFF : 0)};
}

// `first` is the entry of `columns` that belongs to out[0], so a span that begins inside the
// table's range can share the table.
void SampleRow(bool bilinear, std::uint32_t* out, int n, const SpanOps::Row& row, const SpanOps::Columns& columns, int first) {
    if (bilinear)
        SpanOps::SampleBilinear(out, n, row, columns, first);
    else
        SpanOps::SamplePoint(out, n, row, columns, first);
}

}  // namespace

Painter::Painter(Bitmap& target) : target_(target) {}
Painter::~Painter() = default;

void Painter::SetClip(const RectInt& clip) {
    clip_ = clip;
    clipped_ = true;
}

void Painter::ResetClip() { clipped_ = false; }

RectInt Painter::Clip() const {
    // The target may have been resized since the clip was set.
    RectInt bounds{0, 0, std::max(0, target_.width), std::max(0, target_.height)};
    // A buffer too short for its stated size gives an empty clip, which makes the span and mask
    // loops draw nothing rather than write past the end.
    if (target_.pixels.size() < static_cast<std::size_t>(bounds.width) * bounds.height * 4) return {};
    return clipped_ ? clip_.Intersect(bounds) : bounds;
}

void Painter::Clear(Color32 color) {
    if (target_.Empty()) return;
    // Only the first row is filled by colour; the others are copies of it. The colour replaces
    // what was there, alpha included, with no blending.
    SpanOps::Fill(target_.Row(0), Pack(color), target_.width);
    const std::size_t rowBytes = static_cast<std::size_t>(target_.width) * 4;
    for (int y = 1; y < target_.height; ++y) std::memcpy(target_.Row(y), target_.Row(0), rowBytes);
}

void Painter::FillRect(const Rect& rect, Color32 color) { FillQuad(rect, Matrix2D{}, color); }

void Painter::FillQuad(const Rect& rect, const Matrix2D& transform, Color32 color) {
    Rasterize(Source{}, rect, transform, color);
}

// Calls `generate` once per row that has covered pixels. It gets the clipped bounding box, the
// row, the half-open span [x0, x1), the local coordinates of the first pixel's centre and their
// change per pixel. The box is the same on each call, so a callback may keep tables indexed from
// box.x.
template <class Generate>
void Painter::ForEachSpan(const Rect& cover, const Matrix2D& m, Generate&& generate) {
    const RectInt clip = Clip();
    if (cover.width <= 0 || cover.height <= 0 || clip.Empty()) return;
    Vector2 corners[4] = {m.Apply({cover.x, cover.y}), m.Apply({cover.XMax(), cover.y}),
                          m.Apply({cover.x, cover.YMax()}), m.Apply({cover.XMax(), cover.YMax()})};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vector2& c : corners) {
        // One NaN or infinite corner abandons the draw, since no usable bounding box can be built
        // from it.
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return;
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    // Clamping to the clip while still in float keeps huge coordinates from overflowing the int; a
    // shape wholly outside collapses to an empty box.
    auto clampTo = [](float v, int lo, int hi) { return static_cast<int>(std::clamp(v, float(lo), float(hi))); };
    RectInt box;
    box.x = clampTo(std::floor(minX), clip.x, clip.XMax());
    box.y = clampTo(std::floor(minY), clip.y, clip.YMax());
    box.width = clampTo(std::ceil(maxX), clip.x, clip.XMax()) - box.x;
    box.height = clampTo(std::ceil(maxY), clip.y, clip.YMax()) - box.y;
    if (box.Empty()) return;
    Matrix2D inv = m.Inverse();
    // Inverse() answers a collapsed transform with the zero map, whose determinant is 0, so a
    // widget scaled to nothing stops here.
    if (inv.Determinant() == 0) return;
    // Without shear (nearly every UI draw) the first axis does not change from row to row:
    // its limits, two divisions, are found once.
    const bool sameU = inv.c == 0;
    int u0 = box.x, u1 = box.XMax();
    if (sameU) Limit(inv.a, inv.tx, cover.x, cover.XMax(), u0, u1);
    for (int y = box.y; y < box.YMax(); ++y) {
        float py = y + 0.5f;
        float baseU = inv.c * py + inv.tx, baseV = inv.d * py + inv.ty;
        int x0 = u0, x1 = u1;
        if (!sameU) Limit(inv.a, baseU, cover.x, cover.XMax(), x0, x1);
        // The second axis narrows what the first one left, so the span ends up as the pixels
        // inside both local ranges, which also holds for a rotated rectangle.
        Limit(inv.b, baseV, cover.y, cover.YMax(), x0, x1);
        if (x0 >= x1) continue;
        generate(box, y, x0, x1, inv.a * (x0 + 0.5f) + baseU, inv.b * (x0 + 0.5f) + baseV, inv.a, inv.b);
    }
}

void Painter::Rasterize(const Source& source, const Rect& cover, const Matrix2D& transform, Color32 tintColor) {
    if (tintColor.a == 0) return;
    if (colors_.size() < static_cast<std::size_t>(target_.width)) {
        colors_.resize(target_.width);
        texelX_.resize(target_.width);
        texelY_.resize(target_.width);
    }
    const SpanOps::Tint tint = SpanOps::MakeTint(tintColor);
    const std::uint32_t solid = Premultiply(tintColor);
    const bool textured = source.kind != Source::Kind::Solid;
    const bool rgba = source.kind == Source::Kind::Rgba;
    // Axis-aligned sprites (nearly all of a UI): texel columns are the same on every row.
    const bool byColumns = rgba && transform.IsAxisAligned() && !source.radial;
    bool columnsReady = false;
    // Rotated quads get anti-aliased edges: coverage falls off over one pixel across each edge,
    // so the spans reach half a pixel further out.
    const bool smooth = !transform.IsAxisAligned();
    // Lengths in pixels of one local unit along each axis. At scale 2 and 45 degrees, a and b are
    // both about 1.414 and pixelsX is 2, so half a pixel is 0.25 local units.
    const float pixelsX = std::hypot(transform.a, transform.b), pixelsY = std::hypot(transform.c, transform.d);
    Rect reach = cover;
    if (smooth && pixelsX > 0 && pixelsY > 0) {
        const float ex = 0.5f / pixelsX, ey = 0.5f / pixelsY;
        reach = {cover.x - ex, cover.y - ey, cover.width + 2 * ex, cover.height + 2 * ey};
    }
    // The part more than half a pixel inside every edge, where coverage is full. It mirrors the
    // outward reach: with cover.x = 0 and reach.x = -0.25, it begins at 0.25.
    const Rect inner{reach.x + 2 * (cover.x - reach.x), reach.y + 2 * (cover.y - reach.y), cover.width - 2 * (cover.x - reach.x),
                     cover.height - 2 * (cover.y - reach.y)};
    // Distances to the edges are turned into pixels and ramp from 0, half a pixel outside, to 1,
    // half a pixel inside. On an edge the factor is 0.5, giving 128; on a corner two such factors
    // multiply to 0.25, giving 64.
    auto coverage = [&](float u, float v) -> unsigned {
        if (u >= inner.x && u <= inner.XMax() && v >= inner.y && v <= inner.YMax()) return 255;
        auto edge = [](float inside) { return std::clamp(inside + 0.5f, 0.0f, 1.0f); };
        float cu = edge((u - cover.x) * pixelsX) * edge((cover.XMax() - u) * pixelsX);
        float cv = edge((v - cover.y) * pixelsY) * edge((cover.YMax() - v) * pixelsY);
        return static_cast<unsigned>(cu * cv * 255.0f + 0.5f);
    };

    ForEachSpan(reach, transform, [&](const RectInt& box, int y, int x0, int x1, float u0, float v0, float du, float dv) {
        const int n = x1 - x0;
        std::uint8_t* dst = target_.Row(y) + x0 * 4;
        std::uint32_t* c = colors_.data();
        // A plain upright rectangle has one colour for the whole span, so it needs no scratch
        // colours; a radial mask or soft edges would make pixels differ and take the longer way
        // below.
        if (!textured && !source.radial && !smooth) {
            SpanOps::BlendSolid(dst, solid, n);
            return;
        }
        if (byColumns) {
            if (!columnsReady) {
                // The table is built on the first row that draws, when the local step is known,
                // and starts at box.x: u0 is moved back by the x0 - box.x pixels this span skips.
                // Later rows index it by their own x0.
                BuildColumns(source.mapX, source.bilinear, source.bounds.x, source.bounds.XMax() - 1, u0 + du * (box.x - x0), du,
                             box.width, columns_);
                columnsReady = true;
            }
            SpanOps::Row row = MakeRow(source.mapY, source.bilinear, source.data, source.stride, source.bounds.y,
                                       source.bounds.YMax() - 1, v0);
            SampleRow(source.bilinear, c, n, row, columns_, x0 - box.x);
            SpanOps::Blend(dst, c, n, tint);
            return;
        }
        if (!textured) {
            std::fill(c, c + n, solid);
        } else {
            // With a single piece the texel step is constant: du = 0.5 at scale 2 gives 65536, one
            // whole texel per pixel. Sliced maps can change scale within a span, so there each
            // pixel is looked up through the map.
            if (source.mapX.count == 1 && source.mapY.count == 1) {
                // One linear piece per axis: texel coordinates step by a constant along the span.
                const std::int32_t tx0 = source.mapX.Fixed(u0, source.bilinear), ty0 = source.mapY.Fixed(v0, source.bilinear);
                const auto stepX = static_cast<std::int32_t>(std::lround(du * source.mapX.pieces[0].scale * 65536.0f));
                const auto stepY = static_cast<std::int32_t>(std::lround(dv * source.mapY.pieces[0].scale * 65536.0f));
                for (int i = 0; i < n; ++i) {
                    texelX_[i] = tx0 + stepX * i;
                    texelY_[i] = ty0 + stepY * i;
                }
            } else {
                for (int i = 0; i < n; ++i) {
                    texelX_[i] = source.mapX.Fixed(u0 + du * i, source.bilinear);
                    texelY_[i] = source.mapY.Fixed(v0 + dv * i, source.bilinear);
                }
            }
            auto* sample = rgba ? (source.bilinear ? SpanOps::SampleBilinearAt : SamplePointAt)
                                : (source.bilinear ? SampleMaskAt<true> : SampleMaskAt<false>);
            sample(source.data, source.stride, source.bounds, texelX_.data(), texelY_.data(), n, c);
            // For a mask the buffer holds plain coverage at this point; multiplying the
            // premultiplied colour by it gives blendable pixels.
            if (!rgba)
                for (int i = 0; i < n; ++i) c[i] = Scale(solid, c[i]);
        }
        // Pixels outside the filled sector become fully transparent, which the blend leaves
        // untouched on the target.
        if (source.radial)
            for (int i = 0; i < n; ++i)
                if (!source.radial->Contains(u0 + du * i, v0 + dv * i)) c[i] = 0;
        // Scaling all four channels alike keeps the colour premultiplied, so partial coverage
        // simply lets more of the target through.
        if (smooth)
            for (int i = 0; i < n; ++i)
                if (unsigned k = coverage(u0 + du * i, v0 + dv * i); k < 255) c[i] = Scale(c[i], k);
        // Solid and mask pixels already contain the tint colour, so they are blended with white;
        // applying it here again would multiply it in twice.
        SpanOps::Blend(dst, c, n, rgba ? tint : SpanOps::MakeTint({255, 255, 255, 255}));
    });
}

// Draws the sprite from pixels resampled once for its size on screen and returns true, or returns
// false having drawn nothing, so the caller can use Rasterize. Needs a sprite with a texture,
// which DrawImage has checked.
bool Painter::DrawCached(const Source& source, const ImageDraw& image, const Rect& cover) {
    const Matrix2D& m = image.transform;
    const Rect& r = image.rect;
    // Mirrored or collapsed axes are declined along with rotation; writing the tests as !(x > 0)
    // catches NaN too.
    if (!m.IsAxisAligned() || !(m.a > 0) || !(m.d > 0) || source.radial) return false;
    // The sprite is resampled to exactly the pixels it covers, by the general path's rule.
    const float x0 = m.a * r.x + m.tx, y0 = m.d * r.y + m.ty, x1 = m.a * r.XMax() + m.tx, y1 = m.d * r.YMax() + m.ty;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return false;
    // Bounds the edges so that the conversions to int and the differences below stay in range.
    if (std::max(std::fabs(x0), std::fabs(x1)) > 1e6f || std::max(std::fabs(y0), std::fabs(y1)) > 1e6f) return false;
    const int left = FirstPixel(x0), top = FirstPixel(y0);
    // The size is counted in pixel centres, so it often survives a small move: edges at 10.3 and
    // 20.3 give pixels 10 to 19, and at 10.6 and 20.6 pixels 11 to 20, ten wide both times.
    const int width = FirstPixel(x1) - left, height = FirstPixel(y1) - top;
    if (width < 1 || height < 1) return false;
    const Sprite& sprite = *image.sprite;
    const bool sliced = image.type == ImageType::Sliced && sprite.border.Any();
    // Position, tint and filled part are left out of the key, as they enter only after the lookup.
    // A sprite that slides, fades or fills up can therefore go on using the same pixels.
    SpriteCache::Key key{sprite.texture->Version(), sprite.texture->Id(), source.bounds, sliced ? sprite.border : Border{},
                         sliced ? image.borderScale * m.a : 0, width, height, source.bilinear};
    const SpriteCache::Entry* entry = cache_.Get(key, sprite.texture, [&](SpriteCache::Entry& e) {
        e.width = width;
        e.height = height;
        e.pixels.resize(static_cast<std::size_t>(width) * height);
        // The whole rectangle is spread evenly over the whole pixels, sampling at the middle of
        // each step. The fraction of a pixel by which the sprite is offset plays no part, so the
        // result fits any position.
        const float du = r.width / width, dv = r.height / height;
        SpanOps::Columns columns;
        BuildColumns(source.mapX, source.bilinear, source.bounds.x, source.bounds.XMax() - 1, r.x + 0.5f * du, du, width, columns);
        for (int y = 0; y < height; ++y) {
            SpanOps::Row row = MakeRow(source.mapY, source.bilinear, source.data, source.stride, source.bounds.y,
                                       source.bounds.YMax() - 1, r.y + (y + 0.5f) * dv);
            SampleRow(source.bilinear, e.pixels.data() + static_cast<std::size_t>(y) * width, width, row, columns, 0);
        }
    });
    if (!entry) return false;
    // The entry holds the full sprite; a horizontal or vertical fill only chooses which part of it
    // is blended. Intersecting with the entry's own rectangle keeps the source index below in
    // range after rounding.
    RectInt area{FirstPixel(m.a * cover.x + m.tx), FirstPixel(m.d * cover.y + m.ty), 0, 0};
    area.width = FirstPixel(m.a * cover.XMax() + m.tx) - area.x;
    area.height = FirstPixel(m.d * cover.YMax() + m.ty) - area.y;
    area = area.Intersect(Clip()).Intersect({left, top, width, height});
    const SpanOps::Tint tint = SpanOps::MakeTint(image.color);
    for (int y = area.y; y < area.YMax(); ++y) {
        const std::uint32_t* src = entry->pixels.data() + static_cast<std::size_t>(y - top) * width + (area.x - left);
        SpanOps::Blend(target_.Row(y) + area.x * 4, src, area.width, tint);
    }
    return true;
}

void Painter::DrawImage(const ImageDraw& image) {
    const Rect& r = image.rect;
    Rect cover = r;
    // Declared out here because `source` keeps a pointer to it until Rasterize returns.
    RadialMask radial;
    Source source;
    if (image.type == ImageType::Filled) {
        // A NaN or infinite amount counts as 0 and draws nothing.
        float f = std::isfinite(image.fillAmount) ? std::clamp(image.fillAmount, 0.0f, 1.0f) : 0.0f;
        if (f <= 0) return;
        switch (image.fillMethod) {
        case FillMethod::Horizontal:
            // Only the covered area shrinks; the texel maps further down still use the full
            // rectangle, so the image is cut off, not squeezed. A width of 200 at 0.25 covers 50
            // units, beginning 150 in when filled from the right.
            cover.width = r.width * f;
            if (image.fillOrigin == static_cast<int>(OriginHorizontal::Right)) cover.x = r.XMax() - cover.width;
            break;
        case FillMethod::Vertical:
            cover.height = r.height * f;
            if (image.fillOrigin == static_cast<int>(OriginVertical::Bottom)) cover.y = r.YMax() - cover.height;
            break;
        case FillMethod::Radial360:
            // A full circle needs no mask, and leaving it out keeps the faster paths open.
            if (f < 1) {
                radial = RadialMask::Make(r, image.fillOrigin, f, image.fillClockwise);
                source.radial = &radial;
            }
            break;
        }
    }
    const Sprite* sprite = image.sprite;
    if (sprite && !sprite->Empty()) {
        if (image.color.a == 0) return;
        const Texture& texture = *sprite->texture;
        // Blending adds source colours as they are, so the texels must already be multiplied by
        // their alpha.
        const Bitmap& pixels = texture.Premultiplied();
        const RectInt& s = sprite->rect;
        // Reading is limited to the part of the sprite inside the texture, while the maps keep
        // using its full rectangle. A sprite that hangs over the border repeats edge texels there
        // and keeps its scale.
        source.bounds = s.Intersect({0, 0, pixels.width, pixels.height});
        if (source.bounds.Empty()) return;
        source.kind = Source::Kind::Rgba;
        source.data = pixels.pixels.data();
        source.stride = pixels.width * 4;
        source.bilinear = image.filter == FilterMode::Bilinear;
        if (image.type == ImageType::Sliced && sprite->border.Any()) {
            const Border& b = sprite->border;
            source.mapX = AxisMap::Sliced(r.x, r.XMax(), float(s.x), float(s.XMax()), b.left, b.right, image.borderScale);
            source.mapY = AxisMap::Sliced(r.y, r.YMax(), float(s.y), float(s.YMax()), b.top, b.bottom, image.borderScale);
        } else {
            source.mapX = AxisMap::Stretch(r.x, r.XMax(), float(s.x), float(s.XMax()));
            source.mapY = AxisMap::Stretch(r.y, r.YMax(), float(s.y), float(s.YMax()));
        }
        if (DrawCached(source, image, cover)) return;
    }
    // Without a usable sprite the source is still Solid, so the fill and radial settings apply to
    // a plain colour as well.
    Rasterize(source, cover, image.transform, image.color);
}

// Places the mask one texel per pixel with its corner at (x, y), without resampling. The other
// overload takes a transform and samples.
void Painter::DrawMask(const AlphaMask& mask, int x, int y, Color32 color) {
    if (!mask.data || color.a == 0) return;
    RectInt area = RectInt{x, y, mask.width, mask.height}.Intersect(Clip());
    if (area.Empty()) return;
    if (colors_.size() < static_cast<std::size_t>(area.width)) colors_.resize(area.width);
    const std::uint32_t solid = Premultiply(color);
    const SpanOps::Tint white = SpanOps::MakeTint({255, 255, 255, 255});
    for (int row = area.y; row < area.YMax(); ++row) {
        // Skips what the clip cut off: a mask placed at x = -3 on an unclipped target begins with
        // its column 3.
        const std::uint8_t* m = mask.data + static_cast<std::ptrdiff_t>(row - y) * mask.stride + (area.x - x);
        // Full and zero coverage, common inside and around a glyph, avoid the multiplication.
        for (int i = 0; i < area.width; ++i) colors_[i] = m[i] == 255 ? solid : m[i] == 0 ? 0 : Scale(solid, m[i]);
        SpanOps::Blend(target_.Row(row) + area.x * 4, colors_.data(), area.width, white);
    }
}

void Painter::DrawMask(const AlphaMask& mask, const Rect& rect, const Matrix2D& transform, Color32 color) {
    // With no texel to read, the bounds would end before they begin and clamping would give an
    // index outside the mask.
    if (!mask.data || mask.width <= 0 || mask.height <= 0) return;
    Source source;
    source.kind = Source::Kind::Alpha;
    source.data = mask.data;
    source.stride = mask.stride;
    source.bounds = {0, 0, mask.width, mask.height};
    // The whole mask is stretched over `rect`, so a mask 20 wide on a rectangle of 10 advances two
    // texels per local unit before the transform applies.
    source.mapX = AxisMap::Stretch(rect.x, rect.XMax(), 0, static_cast<float>(mask.width));
    source.mapY = AxisMap::Stretch(rect.y, rect.YMax(), 0, static_cast<float>(mask.height));
    Rasterize(source, rect, transform, color);
}

}  // namespace engine
