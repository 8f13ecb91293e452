#pragma once
#include "engine/render/Bitmap.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine {

enum class FilterMode { Point, Bilinear };

// Shared, mutable RGBA pixels (straight alpha): decoded images and render textures alike.
// Writers go through EditPixels() so the painter knows to refresh its premultiplied copy.
// Main thread only.
class Texture {
public:
    explicit Texture(Bitmap pixels = {}, std::string name = {});

    // A render texture of the given size, transparent black.
    static std::shared_ptr<Texture> Create(int width, int height, std::string name = {});
    // Decodes a PNG or JPEG file. A missing or undecodable file is logged with its path and
    // gives an empty texture, which draws nothing.
    static std::shared_ptr<Texture> Load(const std::string& path);
    // The same from bytes in memory; `name` only labels the log line.
    static std::shared_ptr<Texture> Decode(std::span<const std::uint8_t> bytes, const std::string& name);

    int Width() const { return pixels_.width; }
    int Height() const { return pixels_.height; }
    bool Empty() const { return pixels_.Empty(); }
    const std::string& Name() const { return name_; }

    const Bitmap& Pixels() const { return pixels_; }
    // Write access; counts as a change (also when the bitmap is replaced or resized).
    Bitmap& EditPixels();
    // The same for a writer that leaves every pixel opaque (video frames): the painter then
    // samples the pixels as they are, without making a premultiplied copy of each frame.
    Bitmap& EditOpaquePixels();
    // Changes with every edit; unique across textures. Main thread only.
    std::uint64_t Version() const { return version_; }
    // Names this texture for its whole life (its first version).
    std::uint64_t Id() const { return id_; }

    // Premultiplied copy used for sampling, rebuilt after a change.
    const Bitmap& Premultiplied() const;
    // True when every pixel is opaque (valid with Premultiplied()).
    bool Opaque() const;

    FilterMode filterMode = FilterMode::Bilinear;

private:
    void Refresh() const;

    Bitmap pixels_;
    std::string name_;
    std::uint64_t version_;
    std::uint64_t id_;
    mutable Bitmap premultiplied_;
    mutable std::uint64_t premultipliedVersion_ = 0;
    std::uint64_t opaqueVersion_ = 0;  // the version written by EditOpaquePixels
    mutable bool opaque_ = false;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
