#pragma once
#include "engine/render/Bitmap.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// PNG (libpng) and JPEG (stb) in and out of straight-alpha RGBA bitmaps.
class ImageCodec {
public:
    // Larger images are refused rather than allocated: a side past MaxSide, or more pixels in
    // all than MaxPixels (64 MB of RGBA), told by the image's header before any decoding.
    static constexpr int MaxSide = 16384;
    static constexpr std::int64_t MaxPixels = 4096LL * 4096;

    // PNG or JPEG, told apart by their signatures; nullopt when neither decodes or the image is
    // too large.
    static std::optional<Bitmap> Decode(std::span<const std::uint8_t> bytes);
    static std::optional<Bitmap> DecodeFile(const std::string& path);

    static std::vector<std::uint8_t> EncodePng(const Bitmap& bitmap);
    // Alpha is dropped; quality 1..100.
    static std::vector<std::uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality = 75);

    // Written to a temporary file first, then renamed, so a reader never sees half a file.
    static bool WriteFile(const std::string& path, std::span<const std::uint8_t> bytes);
    static bool WritePng(const Bitmap& bitmap, const std::string& path);
    static std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path);
};

}  // namespace engine
