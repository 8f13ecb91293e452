/*
 * Plays a tone through OpenAL's wave driver and looks for it in the file the driver writes. A
 * generated configuration names that file and fixes stereo 16-bit output, which is the layout the
 * sample loop relies on. The environment has to be ready before the device opens.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Runtime.h"
#include "tests/audio/AudioTestSupport.h"

using namespace engine;

// The normal device path, through OpenAL's wave driver: what a source plays reaches the file.
TEST(AudioWaveOutputTest, ASourceIsHeardOnTheOutputDevice) {
    auto dir = std::filesystem::temp_directory_path() / ("audio_wave_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto output = dir / "out.wav", config = dir / "alsoft.conf";
    std::ofstream(config) << "[general]\nchannels = stereo\nsample-type = int16\n[wave]\nfile = " << output.string() << "\n";
    setenv("ALSOFT_CONF", config.c_str(), 1);
    // An inherited driver list could leave out the wave driver.
    unsetenv("ALSOFT_DRIVERS");
    ASSERT_TRUE(AudioDevice::Open("wave"));
    {
        // The inner scope ends the runtime and its source before the file is read.
        Runtime runtime({.virtualClock = true});
        auto& source = *GameObject::Create("source")->AddComponent<AudioSource>();
        source.SetClip(AudioClip::FromPcm("tone", Sine(0.3, 1000, 0.5, AudioDevice::Frequency())));
        source.Play();
        std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the wave driver mixes in real time
    }
    std::ifstream in(output, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u + 4000);
    int loud = 0;
    // Skips 44 bytes, the size of a plain WAV header. A somewhat longer header adds only a few
    // values, far below the 1000 required.
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
        // The casts to unsigned keep a low byte of 0x80 or more from spreading its sign over the
        // high byte.
        auto sample = std::int16_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8);
        loud += std::abs(sample) > 8000;
    }
    EXPECT_GT(loud, 1000);
    std::filesystem::remove_all(dir);
}
