/*
 * Checks the way from a sprite to encoded image bytes to Base64 text and back, along with the
 * header reading that finds an image's size without decoding it. A computed gradient is the input,
 * and input that cannot be decoded must give null and a log line.
 */
#include "kit/Utilities/Scripts/SpriteConvertUtils.h"

#include <gtest/gtest.h>

#include "engine/core/Base64.h"
#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"

using Tessarin::Utilities::SpriteConvertUtils;

namespace {

// Red follows the column and green the row, so swapped axes or shifted rows change the pixels.
// Values wrap from 64 on, as 64 * 4 = 256 becomes 0.
engine::SpritePtr Gradient(int width, int height) {
    engine::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.Set(x, y, {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 128, 255});
    return std::make_shared<engine::Sprite>(engine::Sprite::FromTexture(std::make_shared<engine::Texture>(bitmap)));
}

TEST(SpriteConvertUtils, ReadIntIsTheBigEndianSixteenBitValue) {
    const std::uint8_t bytes[] = {0x00, 0x01, 0x2C, 0xFF, 0xFF};
    // 0x01 * 256 + 0x2C = 256 + 44 = 300, read from an odd offset.
    EXPECT_EQ(SpriteConvertUtils::ReadInt(bytes, 1), 300);
    EXPECT_EQ(SpriteConvertUtils::ReadInt(bytes, 3), 65535);
}

TEST(SpriteConvertUtils, ImageSizeComesFromThePngHeader) {
    auto png = engine::ImageCodec::EncodePng(Gradient(300, 2)->texture->Pixels());
    std::int32_t width = 0, height = 0;
    ASSERT_TRUE(SpriteConvertUtils::GetImageSize(png, width, height));
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 2);
    // A PNG's height ends at byte 24: 8 of signature, 8 of chunk length and type, 4 of width, 4 of
    // height. At 23 bytes the last one is cut off.
    EXPECT_FALSE(SpriteConvertUtils::GetImageSize(std::span(png).first(23), width, height));
}

TEST(SpriteConvertUtils, PngTextGivesBackTheSamePixelsAndJpegTextDecodesToo) {
    auto sprite = Gradient(40, 30);
    auto back = SpriteConvertUtils::StringToSprite(SpriteConvertUtils::SpriteToString(sprite, true));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->texture->Pixels().pixels, sprite->texture->Pixels().pixels);

    // JPEG is lossy, so only the size is compared.
    auto jpeg = SpriteConvertUtils::StringToSprite(SpriteConvertUtils::SpriteToString(sprite, false));
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->rect, (engine::RectInt{0, 0, 40, 30}));
    EXPECT_EQ(SpriteConvertUtils::SpriteToString(nullptr, true), "");
}

TEST(SpriteConvertUtils, TextThatIsNoImageGivesNoSprite) {
    engine::LogCapture log;
    EXPECT_EQ(SpriteConvertUtils::StringToSprite("***"), nullptr);
    EXPECT_TRUE(log.Contains("SpriteConvertUtils -> The text is not Base64"));
    // This is valid Base64, so it passes the first check and fails at image decoding.
    EXPECT_EQ(SpriteConvertUtils::Base64ToTexture2D(engine::Base64::Encode(std::vector<std::uint8_t>(64, 7))), nullptr);
    EXPECT_TRUE(log.Contains("SpriteConvertUtils -> The data is not an image"));
}

}  // namespace
