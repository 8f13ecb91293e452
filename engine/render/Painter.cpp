#include "engine/render/Painter.h"

#include "engine/render/PixelOps.h"
#include "engine/render/TexelMap.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace PixelOps;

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

// Lerp of two packed pixels (or two coverage values in the low byte), f in 0..256.
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, unsigned f) {
    unsigned g = 256 - f;
    std::uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

struct Tint {
    unsigned r, g, b, a;  // premultiplied factors, 0..255
    bool white;
    explicit Tint(Color32 c)
        : r(Div255(c.r * c.a)), g(Div255(c.g * c.a)), b(Div255(c.b * c.a)), a(c.a),
          white(c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255) {}
    std::uint32_t Apply(std::uint32_t p) const {
        if (white) return p;
        return Div255((p & 0xFFu) * r) | (Div255(((p >> 8) & 0xFFu) * g) << 8) |
               (Div255(((p >> 16) & 0xFFu) * b) << 16) | (Div255((p >> 24) * a) << 24);
    }
};

inline int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

template <bool Bilinear, bool Rgba>
void Sample(const std::uint8_t* data, int stride, const RectInt& bounds, const std::int32_t* tx, const std::int32_t* ty,
            int n, std::uint32_t* out) {
    const int xLo = bounds.x, xHi = bounds.XMax() - 1, yLo = bounds.y, yHi = bounds.YMax() - 1;
    auto texel = [&](int x, int y) -> std::uint32_t {
        const std::uint8_t* p = data + static_cast<std::ptrdiff_t>(y) * stride;
        return Rgba ? Load(p + x * 4) : p[x];
    };
    for (int i = 0; i < n; ++i) {
        int x0 = tx[i] >> 16, y0 = ty[i] >> 16;
        if constexpr (!Bilinear) {
            out[i] = texel(ClampInt(x0, xLo, xHi), ClampInt(y0, yLo, yHi));
        } else {
            unsigned fx = (tx[i] >> 8) & 0xFF, fy = (ty[i] >> 8) & 0xFF;
            int xa = ClampInt(x0, xLo, xHi), xb = ClampInt(x0 + 1, xLo, xHi);
            int ya = ClampInt(y0, yLo, yHi), yb = ClampInt(y0 + 1, yLo, yHi);
            std::uint32_t top = Lerp(texel(xa, ya), texel(xb, ya), fx);
            std::uint32_t bottom = Lerp(texel(xa, yb), texel(xb, yb), fx);
            out[i] = Lerp(top, bottom, fy);
        }
    }
}

inline void BlendSpan(std::uint8_t* dst, const std::uint32_t* src, int n) {
    for (int i = 0; i < n; ++i, dst += 4) {
        std::uint32_t s = src[i];
        unsigned sa = s >> 24;
        if (sa == 255)
            Store(dst, s);
        else if (sa != 0)
            Store(dst, Over(Load(dst), s));
    }
}

inline void BlendSolid(std::uint8_t* dst, std::uint32_t color, int n) {
    if (AlphaOf(color) == 255) {
        for (int i = 0; i < n; ++i) Store(dst + i * 4, color);
    } else if (AlphaOf(color) != 0) {
        for (int i = 0; i < n; ++i) Store(dst + i * 4, Over(Load(dst + i * 4), color));
    }
}

// Narrows [x0, x1) to the pixels whose centre maps inside [lo, hi) along one local axis,
// where the coordinate is k * (x + 0.5) + base.
void Limit(float k, float base, float lo, float hi, int& x0, int& x1) {
    if (std::fabs(k) < 1e-9f) {
        float u = k * (x0 + 0.5f) + base;
        if (!(u >= lo && u < hi)) x1 = x0;
        return;
    }
    float a = (lo - base) / k - 0.5f, b = (hi - base) / k - 0.5f;
    float fx0 = static_cast<float>(x0), fx1 = static_cast<float>(x1);
    if (k > 0) {
        x0 = std::max(x0, static_cast<int>(std::ceil(std::clamp(a, fx0, fx1))));
        x1 = std::min(x1, static_cast<int>(std::ceil(std::clamp(b, fx0, fx1))));
    } else {
        x1 = std::min(x1, static_cast<int>(std::floor(std::clamp(a, fx0 - 1, fx1))) + 1);
        x0 = std::max(x0, static_cast<int>(std::floor(std::clamp(b, fx0 - 1, fx1))) + 1);
    }
}

}  // namespace

Painter::Painter(Bitmap& target) : target_(target) { ResetClip(); }

void Painter::SetClip(const RectInt& clip) { clip_ = clip.Intersect({0, 0, target_.width, target_.height}); }

void Painter::ResetClip() { clip_ = {0, 0, std::max(0, target_.width), std::max(0, target_.height)}; }

void Painter::Clear(Color32 color) {
    std::uint32_t v = Pack(color);
    for (std::size_t i = 0; i + 4 <= target_.pixels.size(); i += 4) Store(target_.pixels.data() + i, v);
}

void Painter::FillRect(const Rect& rect, Color32 color) { FillQuad(rect, Matrix2D{}, color); }

void Painter::FillQuad(const Rect& rect, const Matrix2D& transform, Color32 color) {
    Rasterize(Source{}, rect, transform, color);
}

template <class Generate>
void Painter::ForEachSpan(const Rect& cover, const Matrix2D& m, Generate&& generate) {
    if (cover.width <= 0 || cover.height <= 0 || clip_.Empty()) return;
    Vector2 corners[4] = {m.Apply({cover.x, cover.y}), m.Apply({cover.XMax(), cover.y}),
                          m.Apply({cover.x, cover.YMax()}), m.Apply({cover.XMax(), cover.YMax()})};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vector2& c : corners) {
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return;
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    auto clampTo = [](float v, int lo, int hi) { return static_cast<int>(std::clamp(v, float(lo), float(hi))); };
    RectInt box;
    box.x = clampTo(std::floor(minX), clip_.x, clip_.XMax());
    box.y = clampTo(std::floor(minY), clip_.y, clip_.YMax());
    box.width = clampTo(std::ceil(maxX), clip_.x, clip_.XMax()) - box.x;
    box.height = clampTo(std::ceil(maxY), clip_.y, clip_.YMax()) - box.y;
    if (box.Empty()) return;
    Matrix2D inv = m.Inverse();
    if (inv.Determinant() == 0) return;
    for (int y = box.y; y < box.YMax(); ++y) {
        float py = y + 0.5f;
        float baseU = inv.c * py + inv.tx, baseV = inv.d * py + inv.ty;
        int x0 = box.x, x1 = box.XMax();
        Limit(inv.a, baseU, cover.x, cover.XMax(), x0, x1);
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
    const Tint tint(tintColor);
    const std::uint32_t solid = Premultiply(tintColor);
    const bool axisAligned = transform.IsAxisAligned();
    const bool textured = source.kind != Source::Kind::Solid;
    bool lutReady = false;

    ForEachSpan(cover, transform, [&](const RectInt& box, int y, int x0, int x1, float u0, float v0, float du, float dv) {
        const int n = x1 - x0;
        std::uint32_t* c = colors_.data();
        std::uint8_t* dst = target_.Row(y) + x0 * 4;
        if (!textured && !source.radial) {
            BlendSolid(dst, solid, n);
            return;
        }
        if (!textured) {
            std::fill(c, c + n, solid);
        } else {
            const std::int32_t* tx = texelX_.data();
            std::int32_t* ty = texelY_.data();
            if (axisAligned) {
                // u depends on the column only: one lookup table per draw.
                if (!lutReady) {
                    columnLut_.resize(box.width);
                    for (int x = 0; x < box.width; ++x)
                        columnLut_[x] = source.mapX.Fixed(du * (x + box.x - x0) + u0, source.bilinear);
                    lutReady = true;
                }
                tx = columnLut_.data() + (x0 - box.x);
                std::fill(ty, ty + n, source.mapY.Fixed(v0, source.bilinear));
            } else {
                for (int i = 0; i < n; ++i) {
                    texelX_[i] = source.mapX.Fixed(u0 + du * i, source.bilinear);
                    ty[i] = source.mapY.Fixed(v0 + dv * i, source.bilinear);
                }
            }
            const bool rgba = source.kind == Source::Kind::Rgba;
            auto* sample = rgba ? (source.bilinear ? Sample<true, true> : Sample<false, true>)
                                : (source.bilinear ? Sample<true, false> : Sample<false, false>);
            sample(source.data, source.stride, source.bounds, tx, ty, n, c);
            if (rgba)
                for (int i = 0; i < n; ++i) c[i] = tint.Apply(c[i]);
            else
                for (int i = 0; i < n; ++i) c[i] = Scale(solid, c[i]);
        }
        if (source.radial)
            for (int i = 0; i < n; ++i)
                if (!source.radial->Contains(u0 + du * i, v0 + dv * i)) c[i] = 0;
        BlendSpan(dst, c, n);
    });
}

void Painter::DrawImage(const ImageDraw& image) {
    const Rect& r = image.rect;
    Rect cover = r;
    RadialMask radial;
    Source source;
    if (image.type == ImageType::Filled) {
        float f = std::isfinite(image.fillAmount) ? std::clamp(image.fillAmount, 0.0f, 1.0f) : 0.0f;
        if (f <= 0) return;
        switch (image.fillMethod) {
        case FillMethod::Horizontal:
            cover.width = r.width * f;
            if (image.fillOrigin == static_cast<int>(OriginHorizontal::Right)) cover.x = r.XMax() - cover.width;
            break;
        case FillMethod::Vertical:
            cover.height = r.height * f;
            if (image.fillOrigin == static_cast<int>(OriginVertical::Bottom)) cover.y = r.YMax() - cover.height;
            break;
        case FillMethod::Radial360:
            if (f < 1) {
                radial = RadialMask::Make(r, image.fillOrigin, f, image.fillClockwise);
                source.radial = &radial;
            }
            break;
        }
    }
    const Sprite* sprite = image.sprite;
    if (sprite && !sprite->Empty()) {
        const Texture& texture = *sprite->texture;
        const Bitmap& pixels = texture.Premultiplied();
        const RectInt& s = sprite->rect;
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
    }
    Rasterize(source, cover, image.transform, image.color);
}

void Painter::DrawMask(const AlphaMask& mask, int x, int y, Color32 color) {
    if (!mask.data || color.a == 0) return;
    RectInt area = RectInt{x, y, mask.width, mask.height}.Intersect(clip_);
    if (area.Empty()) return;
    const std::uint32_t solid = Premultiply(color);
    const bool opaque = color.a == 255;
    for (int row = area.y; row < area.YMax(); ++row) {
        const std::uint8_t* m = mask.data + static_cast<std::ptrdiff_t>(row - y) * mask.stride + (area.x - x);
        std::uint8_t* dst = target_.Row(row) + area.x * 4;
        for (int i = 0; i < area.width; ++i, dst += 4) {
            unsigned coverage = m[i];
            if (coverage == 0) continue;
            if (coverage == 255 && opaque)
                Store(dst, solid);
            else
                Store(dst, Over(Load(dst), Scale(solid, coverage)));
        }
    }
}

void Painter::DrawMask(const AlphaMask& mask, const Rect& rect, const Matrix2D& transform, Color32 color) {
    if (!mask.data || mask.width <= 0 || mask.height <= 0) return;
    Source source;
    source.kind = Source::Kind::Alpha;
    source.data = mask.data;
    source.stride = mask.stride;
    source.bounds = {0, 0, mask.width, mask.height};
    source.mapX = AxisMap::Stretch(rect.x, rect.XMax(), 0, static_cast<float>(mask.width));
    source.mapY = AxisMap::Stretch(rect.y, rect.YMax(), 0, static_cast<float>(mask.height));
    Rasterize(source, rect, transform, color);
}

}  // namespace engine
