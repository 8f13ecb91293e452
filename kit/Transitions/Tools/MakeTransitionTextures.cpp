// Writes the wipe patterns of the transitions as grey PNGs into the folder given as argv[1].
// A pixel's brightness is the cutoff at which the wipe covers it: dark parts go first.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>

#include "engine/render/ImageCodec.h"

namespace {

constexpr int Width = 270, Height = 480;  // the portrait screen's shape
constexpr float Pi = std::numbers::pi_v<float>;

using Pattern = std::function<float(float x, float y)>;  // x, y in [0, 1) -> [0, 1]

float Fract(float v) { return v - std::floor(v); }

// A fixed hash in [0, 1) per cell, so the dissolve looks the same on every build.
float CellNoise(int cx, int cy) {
    std::uint32_t h = static_cast<std::uint32_t>(cx) * 73856093u ^ static_cast<std::uint32_t>(cy) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFF) / 65536.0f;
}

bool Write(const std::string& folder, const char* name, const Pattern& pattern) {
    engine::Bitmap bitmap(Width, Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            float v = std::clamp(pattern((x + 0.5f) / Width, (y + 0.5f) / Height), 0.0f, 1.0f);
            auto grey = static_cast<std::uint8_t>(std::lround(v * 255));
            std::uint8_t* p = bitmap.Row(y) + x * 4;
            p[0] = p[1] = p[2] = grey;
            p[3] = 255;
        }
    if (engine::ImageCodec::WritePng(bitmap, folder + "/" + name)) return true;
    std::fprintf(stderr, "make_transition_textures: cannot write %s/%s\n", folder.c_str(), name);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_transition_textures FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const float aspect = static_cast<float>(Height) / Width;
    bool ok = true;
    ok &= Write(folder, "left_to_right.png", [](float x, float) { return x; });
    ok &= Write(folder, "diagonal.png", [](float x, float y) { return (x + y) / 2; });
    ok &= Write(folder, "circle.png", [aspect](float x, float y) {
        float dx = x - 0.5f, dy = (y - 0.5f) * aspect;
        return std::sqrt(dx * dx + dy * dy) / std::sqrt(0.25f + 0.25f * aspect * aspect);
    });
    ok &= Write(folder, "blinds.png", [](float, float y) { return Fract(y * 8); });
    ok &= Write(folder, "clock.png", [](float x, float y) {
        return Fract(std::atan2(x - 0.5f, 0.5f - y) / (2 * Pi) + 1);
    });
    ok &= Write(folder, "dissolve.png", [](float x, float y) {
        return CellNoise(static_cast<int>(x * 27), static_cast<int>(y * 48));
    });
    return ok ? 0 : 1;
}
