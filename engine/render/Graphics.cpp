/*
 * Moves a frame from one bitmap to another, through a material's shader when there is one and as a
 * plain copy otherwise.
 */
#include "engine/render/Graphics.h"

#include "engine/render/Material.h"

namespace engine {

void Graphics::Copy(const Bitmap& source, Bitmap& target) {
    if (&source == &target) return;
    target.width = source.width;
    target.height = source.height;
    target.pixels = source.pixels;
}

void Graphics::Blit(const Bitmap& source, Bitmap& target, const Material* material) {
    if (!material || !material->GetShader()) {
        Copy(source, target);
        return;
    }
    // In place, the bitmap must keep its pixels, since they are also the shader's input.
    if (&source != &target && (target.width != source.width || target.height != source.height))
        target = Bitmap(source.width, source.height);
    material->GetShader()->Run(*material, source, target);
}

}  // namespace engine
