/*
 * Turns the bytes of a sound file into interleaved 16-bit samples. DecodeAudioFile reads the whole
 * file and goes by its first four bytes; whatever does not start with "OggS" goes to the WAV
 * decoder, which rejects what it does not know. WAV is walked chunk by chunk and converted sample
 * by sample, while Ogg goes through libvorbisfile, which reads the bytes by way of the Memory
 * callbacks.
 */
#include "engine/audio/AudioDecoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

// WAV numbers are little-endian. The top byte is made unsigned before the shift, because as an int
// it could run into the sign bit.
std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

// Clamping comes first so that loud input cannot overflow: 1.5 gives 32767 and -1.0 gives -32767.
std::int16_t FromFloat(double v) { return std::int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)); }

// One sample of `bits` bits at p, as 16 bits.
std::int16_t Sample(const std::uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        if (bits == 32) {
            float f;
            std::memcpy(&f, p, 4);
            return FromFloat(f);
        }
        double d;
        std::memcpy(&d, p, 8);
        return FromFloat(d);
    }
    switch (bits) {
        // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and
        // 255 becomes 32512.
        case 8: return std::int16_t((p[0] - 128) * 256);
        case 16: return std::int16_t(Le16(p));
        // Wider integers keep their top 16 bits, so 24-bit samples drop the lowest byte and 32-bit
        // ones the lowest two.
        case 24: return std::int16_t(p[1] | p[2] << 8);
        default: return std::int16_t(p[2] | p[3] << 8);
    }
}

// A read position over bytes it does not own; the vector must outlive the decoding.
struct Memory {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

std::size_t MemoryRead(void* out, std::size_t size, std::size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    // Cut to what is left, so a read near the end comes back short and one at the end returns 0,
    // which the library takes as end of file.
    std::size_t n = std::min(size * count, m->bytes->size() - m->at);
    std::memcpy(out, m->bytes->data() + m->at, n);
    m->at += n;
    return size ? n / size : 0;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(m->at) : ogg_int64_t(m->bytes->size());
    ogg_int64_t to = base + offset;
    // Seeking exactly to the end is allowed; a target outside the data is refused and the position
    // stays.
    if (to < 0 || to > ogg_int64_t(m->bytes->size())) return -1;
    m->at = std::size_t(to);
    return 0;
}

long MemoryTell(void* source) { return long(static_cast<Memory*>(source)->at); }

}  // namespace

std::optional<Pcm> DecodeWav(const std::vector<std::uint8_t>& bytes, std::string& error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return std::nullopt;
    }
    int format = 0, channels = 0, frequency = 0, bits = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    // A chunk is a four-byte name, a four-byte size and then the body, so its fields below are
    // counted from the name: the body starts at 8.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint8_t* chunk = bytes.data() + at;
        // A size larger than the rest of the file is cut to what is there, which keeps reads of
        // the body inside the vector.
        std::size_t size = std::min<std::size_t>(Le32(chunk + 4), bytes.size() - at - 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            format = Le16(chunk + 8);
            channels = Le16(chunk + 10);
            frequency = int(Le32(chunk + 12));
            bits = Le16(chunk + 22);
            if (format == 0xFFFE && size >= 26) format = Le16(chunk + 32);  // extensible: the sub-format
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = size;  // a cut-off file keeps the sound it has
        }
        // Chunks are padded to an even length: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    // Format 3 is floating point and format 1 is integer PCM; others are rejected below.
    bool isFloat = format == 3;
    bool bitsOk = isFloat ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if ((format != 1 && !isFloat) || !bitsOk || channels < 1 || frequency <= 0) {
        error = "unsupported WAV encoding";
        return std::nullopt;
    }
    if (!data) {
        error = "WAV file without sound data";
        return std::nullopt;
    }
    Pcm pcm;
    pcm.channels = std::min(channels, 2);
    pcm.frequency = frequency;
    // Frames are measured with the file's own channel count: six 16-bit channels make 12 bytes, of
    // which the first 4 are used. The division drops an incomplete last frame.
    std::size_t frameBytes = std::size_t(channels) * bits / 8, frames = dataSize / frameBytes;
    pcm.samples.reserve(frames * pcm.channels);
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < pcm.channels; ++c) pcm.samples.push_back(Sample(data + f * frameBytes + c * bits / 8, bits, isFloat));
    return pcm;
}

std::optional<Pcm> DecodeOggVorbis(const std::vector<std::uint8_t>& bytes, std::string& error) {
    Memory memory{&bytes};
    OggVorbis_File file;
    // No close callback, since the bytes belong to the caller.
    ov_callbacks callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell};
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) {
        error = "not an Ogg Vorbis file";
        return std::nullopt;
    }
    const vorbis_info* info = ov_info(&file, -1);
    Pcm pcm;
    pcm.channels = std::min(info->channels, 2);
    pcm.frequency = int(info->rate);
    int sourceChannels = info->channels;
    std::vector<std::int16_t> chunk(4096 * sourceChannels);
    for (;;) {
        int section = 0;
        // Asks for little-endian, two-byte, signed samples. The result is a byte count, 0 at the
        // end and negative on an error.
        long got = ov_read(&file, reinterpret_cast<char*>(chunk.data()), int(chunk.size() * 2), 0, 2, 1, &section);
        if (got == OV_HOLE) continue;  // a gap in the stream; the sound goes on after it
        if (got <= 0) {
            if (got < 0) error = "damaged Ogg Vorbis stream";
            break;
        }
        // 4096 bytes of stereo are 4096 / 2 / 2 = 1024 frames.
        std::size_t frames = std::size_t(got) / 2 / sourceChannels;
        for (std::size_t f = 0; f < frames; ++f)
            for (int c = 0; c < pcm.channels; ++c) pcm.samples.push_back(chunk[f * sourceChannels + c]);
    }
    ov_clear(&file);
    // Sound decoded before an error counts as success; only an empty result fails, keeping the
    // damage message if there is one.
    if (pcm.samples.empty()) {
        if (error.empty()) error = "Ogg Vorbis file without sound";
        return std::nullopt;
    }
    error.clear();  // a damaged tail still leaves the sound before it
    return pcm;
}

std::optional<Pcm> DecodeAudioFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "file not found";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return DecodeOggVorbis(bytes, error);
    return DecodeWav(bytes, error);
}

}  // namespace engine
