#pragma once
#include <string>

#include "engine/render/Texture.h"

namespace engine {

// Render textures shared by name, as a scene shares a render texture asset between the video
// player that draws into it and the image that shows it. Main thread only.
class RenderTextures {
public:
    // The texture of this name, made width x height (transparent) on first use.
    static TexturePtr Get(const std::string& name, int width, int height);
    // Forgets every name (tests).
    static void Clear();
};

}  // namespace engine
