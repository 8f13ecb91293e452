#pragma once
#include "engine/render/Geometry.h"
#include "engine/render/Texture.h"

namespace engine {

// Nine-slice borders in texels, measured inwards from each edge of the sprite rectangle.
struct Border {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool Any() const { return left > 0 || top > 0 || right > 0 || bottom > 0; }
    friend bool operator==(const Border&, const Border&) = default;
};

// A region of a texture, with the borders that a sliced image keeps unscaled.
struct Sprite {
    TexturePtr texture;
    RectInt rect;  // in texels, y-down, inside the texture
    Border border;
    Vector2 pivot{0.5f, 0.5f};

    // The whole texture (empty when the texture is missing or empty).
    static Sprite FromTexture(TexturePtr texture, Border border = {}) {
        RectInt r = texture ? RectInt{0, 0, texture->Width(), texture->Height()} : RectInt{};
        return {std::move(texture), r, border};
    }
    bool Empty() const { return !texture || texture->Empty() || rect.Empty(); }
};

}  // namespace engine
