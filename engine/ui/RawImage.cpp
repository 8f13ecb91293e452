/*
 * Draws a texture as one image in the element's box, wrapping it in a temporary sprite on each
 * draw.
 */
#include "engine/ui/RawImage.h"

#include "engine/render/ImageDraw.h"
#include "engine/render/Painter.h"

namespace engine {

ENGINE_COMPONENT(RawImage);

void RawImage::Reflect(TypeBuilder<RawImage>& t) {
    t.Inherit<Graphic>().Field("texture", &RawImage::texture).Field("preserveAspect", &RawImage::preserveAspect);
}

void RawImage::Draw(Painter& painter, const CanvasElement& element) {
    if (!texture || texture->Empty()) return;
    Sprite sprite = Sprite::FromTexture(texture);
    ImageDraw draw;
    // The draw holds a pointer to the local sprite, so it must be used up before this function
    // returns.
    draw.sprite = &sprite;
    draw.rect = element.layout.Box();
    if (preserveAspect) draw.rect = FitAspect(draw.rect, float(texture->Width()) / float(texture->Height()));
    draw.transform = element.layout.BoxMatrix();
    draw.color = DrawColor(element);
    draw.filter = texture->filterMode;
    if (draw.color.a > 0) painter.DrawImage(draw);
}

}  // namespace engine
