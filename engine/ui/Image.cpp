/*
 * Builds one draw request from the authored fields and the walked element, then hands it to the
 * painter. An empty sprite or a fully transparent colour draws nothing.
 */
#include "engine/ui/Image.h"

#include "engine/render/Painter.h"

namespace engine {

ENGINE_COMPONENT(Image);

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Inherit<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
}

void Image::Draw(Painter& painter, const CanvasElement& element) {
    if (sprite && sprite->Empty()) return;
    ImageDraw draw;
    draw.sprite = sprite.get();
    draw.rect = element.layout.Box();
    // Sliced images always fill the box; for the others a 64 by 32 sprite gives a ratio of 2.
    if (preserveAspect && sprite && type != ImageType::Sliced)
        draw.rect = FitAspect(draw.rect, float(sprite->rect.width) / float(sprite->rect.height));
    draw.transform = element.layout.BoxMatrix();
    draw.color = DrawColor(element);
    if (draw.color.a == 0) return;
    draw.type = type;
    // A multiplier of 2 halves the borders; zero or less falls back to 1, avoiding a division by
    // zero.
    draw.borderScale = pixelsPerUnitMultiplier > 0 ? 1 / pixelsPerUnitMultiplier : 1;
    draw.fillMethod = fillMethod;
    draw.fillOrigin = fillOrigin;
    draw.fillAmount = fillAmount;
    draw.fillClockwise = fillClockwise;
    if (sprite) draw.filter = sprite->texture->filterMode;
    painter.DrawImage(draw);
}

}  // namespace engine
