#pragma once
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiAssets.h"

namespace engine {

// A whole texture over the element's box, read afresh every frame: the way a render texture
// (a playing video) is shown. Without a texture, or with an empty one, it draws nothing.
class RawImage : public Graphic {
public:
    TexturePtr texture;
    bool preserveAspect = false;  // fit the texture's shape inside the box

    void Draw(Painter& painter, const CanvasElement& element) override;

    static void Reflect(TypeBuilder<RawImage>& t);
};

}  // namespace engine
