#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Decoded sound: 16-bit samples, interleaved, one or two channels.
struct Pcm {
    int channels = 0;
    int frequency = 0;
    std::vector<std::int16_t> samples;

    std::size_t Frames() const { return channels ? samples.size() / channels : 0; }
};

// Decodes a whole WAV (PCM 8/16/24/32-bit or float) or Ogg Vorbis file, told apart by its
// content, not its name. Sound with more than two channels keeps the first two. On failure
// returns none and says why in `error`.
std::optional<Pcm> DecodeAudioFile(const std::string& path, std::string& error);
std::optional<Pcm> DecodeWav(const std::vector<std::uint8_t>& bytes, std::string& error);
std::optional<Pcm> DecodeOggVorbis(const std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace engine
