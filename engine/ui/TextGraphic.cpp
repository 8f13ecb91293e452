/*
 * Lays a label's string out in pixels at the scale it is drawn, keeps that layout and paints it.
 * UpdateLayout and ForceMeshUpdate both lead to Rebuild, which turns the fields into TextSettings
 * and does nothing when they, the text and the fit minimum match those of the kept layout. Draw
 * and preferredSize use the kept layout with the scale it was built at, so changed text shows only
 * after the next rebuild.
 */
#include "engine/ui/TextGraphic.h"

#include "engine/scene/FieldCodec.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Color.h"
#include "engine/render/Painter.h"
#include "engine/text/TextRenderer.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void TextGraphic::Reflect(TypeBuilder<TextGraphic>& t) {
    t.Inherit<Graphic>()
        .Field("text", &TextGraphic::text)
        .Field("font", &TextGraphic::font)
        .Field("boldFont", &TextGraphic::boldFont)
        .Field("fontSize", &TextGraphic::fontSize)
        .Field("fontStyle", &TextGraphic::fontStyle)
        .Field("alignment", &TextGraphic::alignment)
        .Field("horizontalOverflow", &TextGraphic::horizontalOverflow)
        .Field("verticalOverflow", &TextGraphic::verticalOverflow)
        .Field("lineSpacing", &TextGraphic::lineSpacing)
        .Field("resizeTextForBestFit", &TextGraphic::resizeTextForBestFit)
        .Field("resizeTextMinSize", &TextGraphic::resizeTextMinSize);
}

TextGraphic::TextGraphic(bool richText, bool rightToLeft) : richText_(richText), rightToLeft_(rightToLeft) {
    raycastTarget = false;  // labels on buttons let the tap reach the button's image
    if (rightToLeft) alignment = TextAnchor::UpperRight;
}

TextSettings TextGraphic::Settings(const RectLayout& layout, float pixelScale) const {
    TextSettings s;
    FontPtr regular = font ? font : (rightToLeft_ ? UiAssets::ArabicFont() : UiAssets::DefaultFont());
    FontPtr bold = boldFont ? boldFont : (font ? nullptr : (rightToLeft_ ? nullptr : UiAssets::DefaultBoldFont()));
    s.font = fontStyle == FontStyle::Bold && bold ? bold : regular;
    s.boldFont = bold;
    s.fallbackFont = regular == UiAssets::DefaultFont() ? UiAssets::ArabicFont() : UiAssets::DefaultFont();
    s.fontSize = fontSize * pixelScale;
    // Tags colour their runs over the label's colour; alpha fades are applied when drawing.
    s.color = ToColor32({color.r, color.g, color.b, 1});
    // TextAnchor counts in rows of three, so the remainder is the column and the quotient the row:
    // MiddleRight is 5, giving column 2 and row 1. The casts depend on the order of all three
    // enums.
    int anchor = static_cast<int>(alignment);
    s.alignment = static_cast<HorizontalAlignment>(anchor % 3);
    s.verticalAlignment = static_cast<VerticalAlignment>(anchor / 3);
    s.width = layout.rect.width * pixelScale;
    s.height = layout.rect.height * pixelScale;
    s.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    s.richText = richText_;
    s.rightToLeft = rightToLeft_;
    s.lineSpacing = lineSpacing;
    s.sizeTagScale = pixelScale;
    return s;
}

// The compared colour has its alpha fixed at 1, so a fade keeps the layout while a change of red,
// green or blue builds it again.
bool TextGraphic::SameLayoutInputs(const TextSettings& a, const TextSettings& b) {
    return a.font == b.font && a.boldFont == b.boldFont && a.fallbackFont == b.fallbackFont && a.fontSize == b.fontSize &&
           a.color == b.color && a.alignment == b.alignment && a.verticalAlignment == b.verticalAlignment &&
           a.width == b.width && a.height == b.height && a.wrap == b.wrap && a.richText == b.richText &&
           a.rightToLeft == b.rightToLeft && a.lineSpacing == b.lineSpacing && a.sizeTagScale == b.sizeTagScale;
}

void TextGraphic::Rebuild(const RectLayout& layout, float pixelScale) {
    // The negated test catches NaN along with zero and negative scales; the scale later becomes a
    // divisor in Draw and preferredSize.
    if (!(pixelScale > 0) || !std::isfinite(pixelScale)) pixelScale = 1;
    TextSettings settings = Settings(layout, pixelScale);
    float fitMinimum = resizeTextForBestFit ? resizeTextMinSize : -1;
    if (built_ && builtText_ == text && builtFitMinimum_ == fitMinimum && SameLayoutInputs(settings, builtSettings_))
        return;
    // Settings are passed by copy, so builtSettings_ keeps the size from before fitting. Storing
    // the shrunken size would make the next comparison fail.
    layout_ = FittedLayout(settings, pixelScale);
    builtSettings_ = std::move(settings);
    builtText_ = text;
    builtFitMinimum_ = fitMinimum;
    builtScale_ = pixelScale;
    built_ = true;
}

// Tries the full size, then the smallest, then bisects between them. `best` holds the layout at
// `small`, so text that fits at no size comes back at the minimum. From 36 down to 10 at scale 1,
// the first size tried between them is 23, and six halvings narrow the gap from 26 to about 0.41.
TextLayout TextGraphic::FittedLayout(TextSettings settings, float pixelScale) const {
    TextLayout laidOut = TextLayout::Build(settings, text);
    auto fits = [&settings](const TextLayout& l) {
        return l.width <= settings.width + 0.5f && l.height <= settings.height + 0.5f;
    };
    float smallest = std::min(resizeTextMinSize * pixelScale, settings.fontSize);
    if (!resizeTextForBestFit || fits(laidOut) || !(smallest > 0)) return laidOut;
    // Halving the range of sizes: a handful of layouts finds the size within a pixel.
    float large = settings.fontSize;
    settings.fontSize = smallest;
    TextLayout best = TextLayout::Build(settings, text);
    float small = smallest;
    while (large - small > 0.5f) {
        settings.fontSize = (small + large) / 2;
        TextLayout tried = TextLayout::Build(settings, text);
        if (fits(tried)) {
            small = settings.fontSize;
            best = std::move(tried);
        } else {
            large = settings.fontSize;
        }
    }
    return best;
}

void TextGraphic::UpdateLayout(const CanvasElement& element) { Rebuild(element.layout, element.pixelScale); }

void TextGraphic::ForceMeshUpdate() {
    rectTransform();
    RectLayout layout = GetComponent<Transform>()->WorldLayout();
    // The determinant is an area scale, negative where y flips, so the root of its magnitude is
    // the length scale: 2 by 2 gives 2.
    Rebuild(layout, std::sqrt(std::abs(layout.matrix.Determinant())));
}

Vector2 TextGraphic::preferredSize() const { return {layout_.width / builtScale_, layout_.height / builtScale_}; }

void TextGraphic::Draw(Painter& painter, const CanvasElement& element) {
    const Color& r = rendererColor();
    Color32 tint = ToColor32({r.r, r.g, r.b, color.a * r.a * element.alpha});
    if (layout_.glyphs.empty() || tint.a == 0) return;
    // Glyphs are placed in pixels at builtScale_, so they are first scaled back to box units: at
    // scale 2 a 36 unit font is laid out at 72 and halved here.
    Matrix2D transform = element.layout.BoxMatrix() * Matrix2D::Scale(1 / builtScale_, 1 / builtScale_);
    if (verticalOverflow == VerticalWrapMode::Overflow) {
        TextRenderer::Draw(painter, layout_, transform, tint);
        return;
    }
    RectInt previous = painter.Clip();
    Rect bounds = element.layout.PixelBounds();
    int x0 = static_cast<int>(std::floor(bounds.x)), y0 = static_cast<int>(std::floor(bounds.y));
    int x1 = static_cast<int>(std::ceil(bounds.XMax())), y1 = static_cast<int>(std::ceil(bounds.YMax()));
    if (horizontalOverflow == HorizontalWrapMode::Overflow) x0 = previous.x, x1 = previous.XMax();
    // The intersection keeps a clip that is already in force; the old one is put back below so
    // that later elements are not cut to this label.
    painter.SetClip(RectInt{x0, y0, x1 - x0, y1 - y0}.Intersect(previous));
    TextRenderer::Draw(painter, layout_, transform, tint);
    painter.SetClip(previous);
}

}  // namespace engine
