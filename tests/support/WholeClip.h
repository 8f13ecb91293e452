#pragma once
#include <cstdint>
#include <string>

namespace snortlock::testsupport {

// The smallest file laid out as a whole MP4 (ftyp, moov, then media in an mdat box).
inline std::string WholeClip(const std::string& media) {
    auto box = [](const std::string& type, const std::string& payload) {
        auto n = static_cast<std::uint32_t>(8 + payload.size());
        return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                           static_cast<char>(n)} + type + payload;
    };
    return box("ftyp", "isom") + box("moov", "") + box("mdat", media);
}

}  // namespace snortlock::testsupport
