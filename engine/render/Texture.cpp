/*
 * Pairs straight-alpha pixels with a version number and builds the premultiplied form from them
 * lazily. Taking write access draws a fresh version from one shared counter; the const readers
 * reach Refresh, which rebuilds only when its cached version differs. Pixels must be written
 * before the next read: a reference kept from EditPixels and used after Premultiplied changes the
 * pixels without a new version, and the old copy stays in use.
 */
#include "engine/render/Texture.h"

#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"

namespace engine {
namespace {

// Versions are unique across all textures, so (version) alone names one state of one texture.
std::uint64_t NextVersion() {
    static std::uint64_t counter = 0;
    return ++counter;
}

}  // namespace

// id_ copies version_, which works because the class declares version_ first. Numbers start at 1,
// so the cached version 0 forces a build on the first Refresh.
Texture::Texture(Bitmap pixels, std::string name) : pixels_(std::move(pixels)), name_(std::move(name)), version_(NextVersion()), id_(version_) {}

std::shared_ptr<Texture> Texture::Create(int width, int height, std::string name) {
    if (width < 0 || height < 0 || width > ImageCodec::MaxSide || height > ImageCodec::MaxSide) {
        Log::Error("Texture -> Invalid size " + std::to_string(width) + "x" + std::to_string(height));
        width = height = 0;
    }
    return std::make_shared<Texture>(Bitmap(width, height), std::move(name));
}

std::shared_ptr<Texture> Texture::Load(const std::string& path) {
    auto bitmap = ImageCodec::DecodeFile(path);
    if (!bitmap) {
        Log::Error("Texture -> Could not load image: " + path);
        return std::make_shared<Texture>(Bitmap(), path);
    }
    return std::make_shared<Texture>(std::move(*bitmap), path);
}

std::shared_ptr<Texture> Texture::Decode(std::span<const std::uint8_t> bytes, const std::string& name) {
    auto bitmap = ImageCodec::Decode(bytes);
    if (!bitmap) {
        Log::Error("Texture -> Could not decode image: " + name);
        return std::make_shared<Texture>(Bitmap(), name);
    }
    return std::make_shared<Texture>(std::move(*bitmap), name);
}

Bitmap& Texture::EditPixels() {
    version_ = NextVersion();
    return pixels_;
}

Bitmap& Texture::EditOpaquePixels() {
    Bitmap& pixels = EditPixels();
    // Must follow EditPixels, which moves version_. A later plain EditPixels leaves this stamp
    // behind, and the opaque shortcut ends by itself.
    opaqueVersion_ = version_;
    return pixels;
}

const Bitmap& Texture::Premultiplied() const {
    // Opaque pixels are their own premultiplied form.
    if (opaqueVersion_ == version_ && pixels_.Consistent()) return pixels_;
    Refresh();
    return premultiplied_;
}

bool Texture::Opaque() const {
    if (opaqueVersion_ == version_ && pixels_.Consistent()) return true;
    Refresh();
    return opaque_;
}

void Texture::Refresh() const {
    if (premultipliedVersion_ == version_) return;
    // Recorded before the consistency check, so Refresh handles an inconsistent bitmap only once
    // per version too.
    premultipliedVersion_ = version_;
    if (!pixels_.Consistent()) {
        premultiplied_ = Bitmap();
        opaque_ = false;
        return;
    }
    if (premultiplied_.width != pixels_.width || premultiplied_.height != pixels_.height)
        premultiplied_ = Bitmap(pixels_.width, pixels_.height);
    const std::uint8_t* s = pixels_.pixels.data();
    std::uint8_t* d = premultiplied_.pixels.data();
    std::uint8_t minAlpha = 255;
    for (std::size_t i = 0, n = pixels_.pixels.size(); i < n; i += 4) {
        unsigned a = s[i + 3];
        // Adding 127 rounds to nearest: 100 at alpha 129 gives 13027 / 255 = 51, where plain
        // division gives 50.
        d[i + 0] = static_cast<std::uint8_t>((s[i + 0] * a + 127) / 255);
        d[i + 1] = static_cast<std::uint8_t>((s[i + 1] * a + 127) / 255);
        d[i + 2] = static_cast<std::uint8_t>((s[i + 2] * a + 127) / 255);
        d[i + 3] = static_cast<std::uint8_t>(a);
        minAlpha = std::min<std::uint8_t>(minAlpha, static_cast<std::uint8_t>(a));
    }
    opaque_ = minAlpha == 255;
}

}  // namespace engine
