/*
 * Finds font files by name and loads each of the three test fonts once, on first use, so the
 * callers of one function share a single Font.
 */
#pragma once
#include "engine/text/Font.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace engine::test {

// The game's copies under assets/generated/fonts, else the Debian originals.
inline std::string FontPath(const std::string& file) {
    namespace fs = std::filesystem;
    const char* root = std::getenv("SNORTLOCK_ASSETS_DIR");
    if (root) {
        fs::path p = fs::path(root) / "generated/fonts" / file;
        if (fs::exists(p)) return p.string();
    }
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/truetype/noto/"})
        if (fs::exists(std::string(dir) + file)) return std::string(dir) + file;
    // Reached when no folder has the file: Font::Load then gets the bare name, which is a path
    // relative to the working directory.
    return file;
}

inline FontPtr Sans() {
    static FontPtr font = Font::Load(FontPath("DejaVuSans.ttf"));
    return font;
}
inline FontPtr SansBold() {
    static FontPtr font = Font::Load(FontPath("DejaVuSans-Bold.ttf"));
    return font;
}
inline FontPtr Naskh() {
    static FontPtr font = Font::Load(FontPath("NotoNaskhArabic-Regular.ttf"));
    return font;
}

}  // namespace engine::test
