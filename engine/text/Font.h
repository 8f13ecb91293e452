#pragma once
#include "engine/text/FontFace.h"

#include <map>
#include <memory>
#include <string>

namespace engine {

// A font file held in memory; faces are made per pixel size on first use. Main thread only.
class Font {
public:
    static constexpr int MinSize = 1, MaxSize = 512;

    // Missing or unreadable files are logged with their path and give nullptr (draws nothing).
    static std::shared_ptr<Font> Load(const std::string& path);
    static std::shared_ptr<Font> FromMemory(std::vector<std::uint8_t> bytes, std::string name);

    const std::string& Name() const { return name_; }
    // Sizes are rounded and clamped to [MinSize, MaxSize].
    FontFace& AtSize(float pixelSize);

    Font(std::shared_ptr<const std::vector<std::uint8_t>> data, std::string name);

private:
    std::shared_ptr<const std::vector<std::uint8_t>> data_;
    std::string name_;
    std::map<int, std::unique_ptr<FontFace>> faces_;
};

using FontPtr = std::shared_ptr<Font>;

}  // namespace engine
