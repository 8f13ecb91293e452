/*
 * Turns a sprite's texture into Base64 text and such text back into a sprite. Encoding goes from
 * SpriteToString through Texture2DToBase64; decoding goes from StringToSprite through
 * Base64ToTexture2D, which reports bad input by a warning and nullptr that StringToSprite passes
 * on. The functions share no state.
 */
#include "kit/Utilities/Scripts/SpriteConvertUtils.h"

#include "engine/core/Base64.h"
#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"

namespace Tessarin::Utilities {

std::string SpriteConvertUtils::SpriteToString(const engine::SpritePtr& sprite, bool encodePNG) {
    if (!sprite || sprite->Empty()) return {};
    return Texture2DToBase64(*sprite->texture, encodePNG);
}

std::string SpriteConvertUtils::Texture2DToBase64(const engine::Texture& texture, bool encodePNG) {
    // JPEG is lossy and carries no alpha, so a sprite with transparency needs the PNG form to come
    // back unchanged.
    const auto bytes = encodePNG ? engine::ImageCodec::EncodePng(texture.Pixels())
                                 : engine::ImageCodec::EncodeJpeg(texture.Pixels());
    return engine::Base64::Encode(bytes);
}

engine::SpritePtr SpriteConvertUtils::StringToSprite(std::string_view str) {
    engine::TexturePtr texture = Base64ToTexture2D(str);
    if (!texture) return nullptr;
    auto sprite = std::make_shared<engine::Sprite>(engine::Sprite::FromTexture(std::move(texture)));
    sprite->pivot = {0.5f, 0.5f};
    return sprite;
}

engine::TexturePtr SpriteConvertUtils::Base64ToTexture2D(std::string_view encodedData) {
    // The text is one line; the line break that may close it is no part of the Base64.
    while (!encodedData.empty() && (encodedData.back() == '\n' || encodedData.back() == '\r'))
        encodedData.remove_suffix(1);
    auto bytes = engine::Base64::Decode(encodedData);
    if (!bytes) {
        engine::Log::Warning("SpriteConvertUtils -> The text is not Base64");
        return nullptr;
    }
    std::int32_t width = 0, height = 0;
    // Only the result of GetImageSize matters here: data under 24 bytes never reaches the decoder,
    // and the width and height it read go unused.
    auto bitmap = GetImageSize(*bytes, width, height) ? engine::ImageCodec::Decode(*bytes) : std::nullopt;
    if (!bitmap || bitmap->Empty()) {
        engine::Log::Warning("SpriteConvertUtils -> The data is not an image, or one too large to decode");
        return nullptr;
    }
    // The decoded image brings its own size, whatever the header said.
    auto texture = std::make_shared<engine::Texture>(std::move(*bitmap));
    texture->filterMode = engine::FilterMode::Point;
    return texture;
}

bool SpriteConvertUtils::GetImageSize(std::span<const std::uint8_t> imageData, std::int32_t& width,
                                      std::int32_t& height) {
    // The second read takes bytes 22 and 23, so 24 bytes are the least that keep ReadInt inside
    // the data.
    if (imageData.size() < 24) return false;
    width = ReadInt(imageData, 18);
    height = ReadInt(imageData, 22);
    return true;
}

std::int32_t SpriteConvertUtils::ReadInt(std::span<const std::uint8_t> imageData, std::int32_t offset) {
    // No bounds check is made: the caller must ensure that offset + 1 is inside the data. Bytes
    // 0x04 0x38 give 4 * 256 + 56 = 1080.
    return imageData[offset] * 256 + imageData[offset + 1];
}

}  // namespace Tessarin::Utilities
