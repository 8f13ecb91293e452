/*
 * Keeps one process-wide map from name to texture: the first request for a name creates its
 * texture, and later ones return it whatever size they pass.
 */
#include "engine/render/RenderTextures.h"

#include <map>

namespace engine {
namespace {
std::map<std::string, TexturePtr>& registry() {
    static std::map<std::string, TexturePtr> textures;
    return textures;
}
}  // namespace

TexturePtr RenderTextures::Get(const std::string& name, int width, int height) {
    auto& textures = registry();
    auto it = textures.find(name);
    if (it != textures.end()) return it->second;
    return textures[name] = Texture::Create(width, height, name);
}

void RenderTextures::Clear() { registry().clear(); }

}  // namespace engine
