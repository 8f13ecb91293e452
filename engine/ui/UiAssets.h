#pragma once
#include <memory>
#include <string>

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/FieldCodec.h"
#include "engine/text/Font.h"

namespace engine {

using SpritePtr = std::shared_ptr<const Sprite>;

// Images and fonts that the UI loads from files, each file decoded once and shared. A missing
// or undecodable image is logged with its path and shows a magenta checker, so the hole is
// seen; a missing font is logged and gives none, so labels show their default font.
class UiAssets {
public:
    static TexturePtr LoadTexture(const std::string& path);
    static SpritePtr LoadSprite(const std::string& path, Border border = {});
    static FontPtr LoadFont(const std::string& path);

    // DejaVu Sans (the game's copy under the assets folder, else the system's).
    static FontPtr DefaultFont();
    static FontPtr DefaultBoldFont();
    // Noto Naskh Arabic, for right-to-left labels.
    static FontPtr ArabicFont();

    static TexturePtr Placeholder();
    // Forgets the cached files (tests that rewrite them).
    static void ClearCache();
};

// "path" or {"asset": "path", "border": [left, top, right, bottom]} (nine-slice, in texels).
template <>
struct FieldCodec<SpritePtr> {
    static void Read(const nlohmann::json& v, SpritePtr& out, LoadContext& ctx);
};

// "path" or {"asset": "path"}; or {"renderTexture": "name", "size": [w, h]}, the render
// texture of that name (see RenderTextures), which a video player fills.
template <>
struct FieldCodec<TexturePtr> {
    static void Read(const nlohmann::json& v, TexturePtr& out, LoadContext& ctx);
};

// "path" or {"asset": "path"}, a TrueType or OpenType file.
template <>
struct FieldCodec<FontPtr> {
    static void Read(const nlohmann::json& v, FontPtr& out, LoadContext& ctx);
};

}  // namespace engine
