#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// The loudness of a 16-bit PCM WAV file, as RMS (full scale 1) per window of `window` seconds
// over all channels. A file still being written, whose sizes are not final, is read to its end.
class WaveLoudness {
public:
    WaveLoudness(const std::filesystem::path& path, double window) : window_(window) {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
            return;
        int channels = 0, bits = 0, rate = 0;
        for (std::size_t at = 12; at + 8 <= bytes.size();) {
            std::uint32_t size = Le(bytes, at + 4, 4);
            const char* id = bytes.data() + at;
            if (std::memcmp(id, "fmt ", 4) == 0 && at + 24 <= bytes.size()) {
                channels = int(Le(bytes, at + 10, 2));
                rate = int(Le(bytes, at + 12, 4));
                bits = int(Le(bytes, at + 22, 2));
            } else if (std::memcmp(id, "data", 4) == 0) {
                if (channels > 0 && bits == 16 && rate > 0) Measure(bytes, at + 8, channels, rate);
                return;
            }
            at += 8 + size + (size & 1);
        }
    }

    bool empty() const { return rms_.empty(); }
    double seconds() const { return double(rms_.size()) * window_; }
    // The median window between `from` and `to` seconds: the steady level, which a short
    // effect does not move.
    double Level(double from, double to) const {
        std::vector<double> part = Part(from, to);
        if (part.empty()) return 0;
        std::nth_element(part.begin(), part.begin() + long(part.size() / 2), part.end());
        return part[part.size() / 2];
    }
    // The loudest window between `from` and `to` seconds.
    double Peak(double from, double to) const {
        std::vector<double> part = Part(from, to);
        return part.empty() ? 0 : *std::max_element(part.begin(), part.end());
    }

private:
    static std::uint32_t Le(const std::vector<char>& b, std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | std::uint8_t(b[at + std::size_t(i)]);
        return v;
    }

    void Measure(const std::vector<char>& bytes, std::size_t at, int channels, int rate) {
        const std::size_t perWindow = std::size_t(window_ * rate) * std::size_t(channels);
        double sum = 0;
        std::size_t count = 0;
        for (; at + 1 < bytes.size(); at += 2) {
            double v = std::int16_t(Le(bytes, at, 2)) / 32768.0;
            sum += v * v;
            if (++count == perWindow) {
                rms_.push_back(std::sqrt(sum / double(count)));
                sum = 0;
                count = 0;
            }
        }
    }

    std::vector<double> Part(double from, double to) const {
        auto first = std::size_t(std::max(0.0, std::ceil(from / window_)));
        auto last = std::min(rms_.size(), std::size_t(std::max(0.0, std::floor(to / window_))));
        return first < last ? std::vector<double>(rms_.begin() + long(first), rms_.begin() + long(last)) : std::vector<double>{};
    }

    double window_;
    std::vector<double> rms_;
};
