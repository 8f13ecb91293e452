/*
 * Opens the audio device with a driver name that matches nothing, then plays a short clip and a
 * long looping one to show that playback advances without hardware. The environment variable has
 * to be set before the device opens, since OpenAL Soft picks its driver from it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "tests/audio/AudioTestSupport.h"

using namespace engine;

// A machine without any sound device: playback still runs in real time, unheard.
TEST(AudioSilentOutputTest, WithoutAnOutputDeviceSoundStillPlaysAndEnds) {
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    LogCapture log;
    ASSERT_TRUE(AudioDevice::Open());
    EXPECT_EQ(log.Count("AudioDevice -> No audio output device | sound plays silently"), 1);
    EXPECT_TRUE(AudioDevice::Silent());
    Runtime runtime({.virtualClock = true});
    auto& once = *GameObject::Create("once")->AddComponent<AudioSource>();
    auto& looped = *GameObject::Create("looped")->AddComponent<AudioSource>();
    once.SetClip(AudioClip::FromPcm("short", Sine(0.2, 1000, 0.5, AudioDevice::Frequency())));
    looped.SetClip(AudioClip::FromPcm("long", Sine(5.0, 1000, 0.5, AudioDevice::Frequency())));
    looped.SetLoop(true);
    once.Play();
    looped.Play();
    // Waits in real time, because the virtual clock is not stepped here. The 0.2 s clip ends well
    // within 600 ms, while the 5 s clip is still in its first round.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_FALSE(once.isPlaying());
    EXPECT_TRUE(looped.isPlaying());
    EXPECT_GT(looped.time(), 0.2f);
}
