/*
 * Decoding picks a codec by the first bytes of the data, checks the size in the image header, and
 * only then allocates a bitmap and fills it. Encoding goes the other way and gives an empty buffer
 * on failure, which the file writer refuses, so a failed encode never replaces a file on disk.
 * Nothing is kept between calls.
 */
#include "engine/render/ImageCodec.h"

#include <png.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

bool IsPng(std::span<const std::uint8_t> b) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}

bool IsJpeg(std::span<const std::uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

// The pixel limit is often the tighter one: 16384 x 1024 is exactly MaxPixels and passes, while
// 16384 x 1025 is refused although both sides are allowed.
bool SizeAllowed(long w, long h) {
    return w > 0 && h > 0 && w <= ImageCodec::MaxSide && h <= ImageCodec::MaxSide &&
           static_cast<std::int64_t>(w) * h <= ImageCodec::MaxPixels;
}

std::optional<Bitmap> DecodePng(std::span<const std::uint8_t> bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    // Set between the two libpng calls, this makes the second one convert palette, grey or 16-bit
    // images to the four bytes per pixel that Bitmap holds.
    image.format = PNG_FORMAT_RGBA;
    if (!SizeAllowed(image.width, image.height)) {
        // Leaving between begin and finish must free the decoder state that begin allocated.
        png_image_free(&image);
        return std::nullopt;
    }
    Bitmap bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, bitmap.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return bitmap;
}

std::optional<Bitmap> DecodeJpeg(std::span<const std::uint8_t> bytes) {
    int w = 0, h = 0, channels = 0;
    // stb takes the length as an int, so longer input is refused before the cast could wrap.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
    int len = static_cast<int>(bytes.size());
    if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &channels) || !SizeAllowed(w, h)) return std::nullopt;
    // The last argument forces four channels, so the copy below matches the bitmap's size whatever
    // the file holds; `channels` still receives the file's own count.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), len, &w, &h, &channels, 4);
    if (!data) return std::nullopt;
    Bitmap bitmap(w, h);
    std::memcpy(bitmap.pixels.data(), data, bitmap.pixels.size());
    stbi_image_free(data);
    return bitmap;
}

// stb hands over the encoded JPEG in pieces, so each call appends to the vector passed as context.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

}  // namespace

std::optional<Bitmap> ImageCodec::Decode(std::span<const std::uint8_t> bytes) {
    if (IsPng(bytes)) return DecodePng(bytes);
    if (IsJpeg(bytes)) return DecodeJpeg(bytes);
    return std::nullopt;
}

// An empty file reads as an empty buffer, matches neither signature and so also ends as nullopt.
std::optional<Bitmap> ImageCodec::DecodeFile(const std::string& path) {
    auto bytes = ReadFile(path);
    if (!bytes) return std::nullopt;
    return Decode(*bytes);
}

std::vector<std::uint8_t> ImageCodec::EncodePng(const Bitmap& bitmap) {
    std::vector<std::uint8_t> out;
    // The encoder reads width * height * 4 bytes from the buffer, so a bitmap whose buffer does
    // not match its size is turned away first.
    if (bitmap.Empty() || !bitmap.Consistent()) return out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.width);
    image.height = static_cast<png_uint_32>(bitmap.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first pass only measures; the second writes into a buffer of that size and sets `size`
    // to the bytes really used, to which the buffer is then cut.
    if (!png_image_write_get_memory_size(image, size, 0, bitmap.pixels.data(), 0, nullptr)) return out;
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, bitmap.pixels.data(), 0, nullptr)) {
        out.clear();
        return out;
    }
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> ImageCodec::EncodeJpeg(const Bitmap& bitmap, int quality) {
    std::vector<std::uint8_t> out;
    if (bitmap.Empty() || !bitmap.Consistent()) return out;
    // JPEG has no alpha: keep the colour channels as they are.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(bitmap.width) * bitmap.height * 3);
    // Pixel 2, for example, is read from bytes 8 to 10 and written to bytes 6 to 8.
    for (std::size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
        rgb[j] = bitmap.pixels[i], rgb[j + 1] = bitmap.pixels[i + 1], rgb[j + 2] = bitmap.pixels[i + 2];
    }
    // Quality is clamped, so 0 acts as 1 and 150 as 100; a failure may come after some pieces were
    // appended, hence the clear.
    if (!stbi_write_jpg_to_func(AppendBytes, &out, bitmap.width, bitmap.height, 3, rgb.data(), std::clamp(quality, 1, 100)))
        out.clear();
    return out;
}

bool ImageCodec::WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return false;
    std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Buffered bytes may fail only when they reach the disk, so the flush is checked before
        // the rename; the block then closes the file, as some platforms will not rename an open
        // one.
        if (!file.flush()) return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (!error) return true;
    std::filesystem::remove(temporary, error);
    return false;
}

bool ImageCodec::WritePng(const Bitmap& bitmap, const std::string& path) { return WriteFile(path, EncodePng(bitmap)); }

std::optional<std::vector<std::uint8_t>> ImageCodec::ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return std::nullopt;
    return bytes;
}

}  // namespace engine
