#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/render/Texture.h"
#include "engine/ui/UiAssets.h"

namespace Tessarin::Utilities {

// Sprites to and from the text form of the image cache: Base64 of the PNG (or JPEG) encoding
// of the sprite's whole texture.
class SpriteConvertUtils {
public:
    // Empty text for no sprite or an empty one.
    static std::string SpriteToString(const engine::SpritePtr& sprite, bool encodePNG);
    // A sprite over the whole decoded texture, pivot in the middle; nullptr (logged) when the
    // text is not Base64 or not an encoded image.
    static engine::SpritePtr StringToSprite(std::string_view str);
    // A texture of its own with point filtering; nullptr (logged) as above.
    static engine::TexturePtr Base64ToTexture2D(std::string_view encodedData);

    // PNG data keeps its size at bytes 16..23 as two 32-bit big-endian numbers; these read
    // their low halves (images up to 65,535 pixels a side). False when the data is too short
    // to hold them.
    static bool GetImageSize(std::span<const std::uint8_t> imageData, std::int32_t& width, std::int32_t& height);
    // The big-endian 16-bit value at offset (0x01 0x2C is 300).
    static std::int32_t ReadInt(std::span<const std::uint8_t> imageData, std::int32_t offset);

private:
    static std::string Texture2DToBase64(const engine::Texture& texture, bool encodePNG);
};

}  // namespace Tessarin::Utilities
