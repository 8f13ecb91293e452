/*
 * Checks WAV decoding on files built byte by byte in memory, and Ogg Vorbis loading on a file that
 * sox writes. The small writers append to a byte vector, and Wav combines them into a whole file
 * whose encoding and sound data the test picks. Bad input is made by shortening such a file or by
 * naming another format, so the layout that Wav writes decides what each cut removes.
 */
#include "engine/audio/AudioDecoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/audio/AudioClip.h"

using namespace engine;

namespace {

// Low byte first, as RIFF files are little-endian: 0xFFFE is written as FE FF. Bits above the
// sixteenth are dropped.
void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(v & 0xff);
    out.push_back((v >> 8) & 0xff);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}
// The tag needs at least four characters; its terminating zero is not written.
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(tag[i]));
}
std::vector<std::uint8_t> Floats(std::initializer_list<float> values) {
    std::vector<std::uint8_t> out;
    for (float v : values) {
        // Copies the float's bit pattern rather than converting its value: 0.25f becomes
        // 0x3E800000, stored as 00 00 80 3E.
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Put32(out, bits);
    }
    return out;
}

// A WAV file around `data` (already encoded), with an odd-sized chunk before "fmt ".
std::vector<std::uint8_t> Wav(int format, int channels, int rate, int bits, const std::vector<std::uint8_t>& data) {
    // The body is built first because the RIFF size in front of it counts all of it.
    std::vector<std::uint8_t> body;
    PutTag(body, "WAVE");
    PutTag(body, "LIST");
    // The size leaves out the pad byte, so a reader that skips just 3 bytes would look for "fmt "
    // one byte too early.
    Put32(body, 3);
    body.insert(body.end(), {'a', 'b', 'c', 0});  // padded to even
    PutTag(body, "fmt ");
    bool extensible = format == 0xFFFE;
    // 40 is the basic 16 bytes, the 2-byte extension size and the 22 bytes it announces: valid
    // bits 2, channel mask 4, sub-format 16.
    Put32(body, extensible ? 40 : 16);
    Put16(body, format);
    Put16(body, channels);
    Put32(body, rate);
    Put32(body, rate * channels * bits / 8);
    Put16(body, channels * bits / 8);
    Put16(body, bits);
    if (extensible) {
        Put16(body, 22);
        Put16(body, bits);
        Put32(body, 0);
        Put16(body, 1);  // PCM sub-format
        body.insert(body.end(), 14, 0);
    }
    PutTag(body, "data");
    Put32(body, data.size());
    body.insert(body.end(), data.begin(), data.end());
    std::vector<std::uint8_t> file;
    PutTag(file, "RIFF");
    Put32(file, body.size());
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(AudioDecoderTest, WavEncodingsDecodeToTheSameSixteenBitSamples) {
    struct Case {
        const char* name;
        int format, channels, bits;
        std::vector<std::uint8_t> data;
        std::vector<std::int16_t> expected;
    } cases[] = {
        {"8-bit", 1, 1, 8, {128 + 32, 128 - 64}, {8192, -16384}},
        {"16-bit stereo", 1, 2, 16, {0x00, 0x20, 0x00, 0xC0}, {8192, -16384}},
        {"24-bit", 1, 1, 24, {0x00, 0x00, 0x20, 0x00, 0x00, 0xC0}, {8192, -16384}},
        {"32-bit", 1, 1, 32, {0, 0, 0x00, 0x20, 0, 0, 0x00, 0xC0}, {8192, -16384}},
        {"float", 3, 1, 32, Floats({0.25f, -0.5f}), {8192, -16384}},
        {"extensible", 0xFFFE, 1, 16, {0x00, 0x20, 0x00, 0xC0}, {8192, -16384}},
    };
    // Each case encodes 0.25 and -0.5, which are 8192 and -16384 at 16 bits. The 8-bit data is
    // unsigned around 128, so 128 + 32 gives 32 * 256 = 8192. The stereo case holds both values in
    // a single frame.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto pcm = DecodeWav(Wav(c.format, c.channels, 22050, c.bits, c.data), error);
        ASSERT_TRUE(pcm) << error;
        EXPECT_EQ(pcm->channels, c.channels);
        EXPECT_EQ(pcm->frequency, 22050);
        ASSERT_EQ(pcm->samples.size(), c.expected.size());
        // A difference of one allows for rounding when floats are scaled.
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(pcm->samples[i], c.expected[i], 1) << i;
    }
}

TEST(AudioDecoderTest, ACutOffWavKeepsItsWholeFramesAndBadOnesAreRefused) {
    auto file = Wav(1, 2, 8000, 16, std::vector<std::uint8_t>(400, 0x10));
    // The 400 data bytes are 100 frames of 4 bytes. Cutting 203 leaves 197, which is 49 frames and
    // one byte, while the data header still claims 400.
    file.resize(file.size() - 203);  // 49 whole stereo frames and a part
    std::string error;
    auto pcm = DecodeWav(file, error);
    ASSERT_TRUE(pcm) << error;
    EXPECT_EQ(pcm->Frames(), 49u);

    EXPECT_FALSE(DecodeWav(Wav(2, 1, 8000, 4, {1, 2}), error));  // ADPCM
    EXPECT_EQ(error, "unsupported WAV encoding");
    auto noData = Wav(1, 1, 8000, 16, {});
    // With no samples the last 8 bytes are the data chunk's tag and size, so this removes the
    // chunk and leaves the format in place.
    noData.resize(noData.size() - 8);
    EXPECT_FALSE(DecodeWav(noData, error));
    EXPECT_EQ(error, "WAV file without sound data");
}

TEST(AudioDecoderTest, OggVorbisMadeBySoxDecodes) {
    auto dir = std::filesystem::temp_directory_path() / ("audio_ogg_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto path = (dir / "tone.ogg").string();
    std::string command = "sox -q -n -r 44100 -c 2 '" + path + "' synth 0.5 sine 440";
    ASSERT_EQ(std::system(command.c_str()), 0);

    auto clip = AudioClip::Load(path);
    EXPECT_EQ(clip->name(), "tone");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_NEAR(clip->length(), 0.5, 0.01);
    EXPECT_FALSE(clip->IsSilent());
    std::filesystem::remove_all(dir);
}

}  // namespace
