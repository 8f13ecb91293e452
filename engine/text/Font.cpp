/*
 * Builds a shared font from a file or from bytes already in memory. Loading ends in FromMemory,
 * which moves the bytes into one shared buffer and tests them by making a face. AtSize then makes
 * further faces as sizes are asked for, and each of them shares that buffer.
 */
#include "engine/text/Font.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace engine {

std::shared_ptr<Font> Font::Load(const std::string& path) {
    // Read in one piece: byte by byte, a font file costs milliseconds of the start.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::vector<std::uint8_t> bytes;
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        if (!file.seekg(0) || !file.read(reinterpret_cast<char*>(bytes.data()), size)) bytes.clear();
    }
    if (bytes.empty()) {
        Log::Error("Font -> Could not read font: " + path);
        return nullptr;
    }
    return FromMemory(std::move(bytes), path);
}

std::shared_ptr<Font> Font::FromMemory(std::vector<std::uint8_t> bytes, std::string name) {
    auto data = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    auto font = std::make_shared<Font>(data, std::move(name));
    // The face made for this test stays in faces_, so a later request for 16 pixels reuses it.
    if (!font->AtSize(16).Valid()) {
        Log::Error("Font -> Not a usable font: " + font->Name());
        return nullptr;
    }
    return font;
}

Font::Font(std::shared_ptr<const std::vector<std::uint8_t>> data, std::string name)
    : data_(std::move(data)), name_(std::move(name)) {}

FontFace& Font::AtSize(float pixelSize) {
    // Clamping before lround keeps a huge value within int; 13.6 gives 14, and NaN or infinity
    // gives MinSize.
    int size = std::isfinite(pixelSize) ? static_cast<int>(std::lround(std::clamp(pixelSize, float(MinSize), float(MaxSize)))) : MinSize;
    auto& face = faces_[size];
    if (!face) face = std::make_unique<FontFace>(data_, size);
    return *face;
}

}  // namespace engine
