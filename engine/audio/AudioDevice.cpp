/*
 * Keeps one OpenAL device and context in a function-local static that Open, OpenLoopback and
 * Render share. Both openers end in MakeContext, which makes the context current and registers the
 * exit handler that tears it down. When no output device opens, Open falls back to the loopback
 * device and starts a thread that pulls mixed frames at real-time pace. The first successful
 * opening settles the device for the run; later calls only report on it.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct State {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool tried = false;
    int frequency = 0;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    std::thread clock;  // mixes a loopback device in real time when there is no output device
    std::atomic<bool> stop{false};
};

State& S() {
    static State state;
    return state;
}

bool MakeContext(ALCdevice* device, const ALCint* attributes) {
    State& s = S();
    s.context = device ? alcCreateContext(device, attributes) : nullptr;
    if (!s.context || !alcMakeContextCurrent(s.context)) {
        Log::Error("AudioDevice -> No audio output: the OpenAL context could not be made | sound is silent");
        if (s.context) alcDestroyContext(s.context);
        if (device) alcCloseDevice(device);
        s.context = nullptr;
        return false;
    }
    s.device = device;
    // OpenAL complains at exit about a device left open.
    std::atexit([] {
        State& s = S();
        // The mixing thread renders from the device, so it has to end before the context and
        // device are destroyed. Joining it also matters because destroying a joinable std::thread
        // terminates the process.
        s.stop = true;
        if (s.clock.joinable()) s.clock.join();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s.context);
        alcCloseDevice(s.device);
        s.context = nullptr;
        s.device = nullptr;
    });
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &s.frequency);
    // Sounds are not placed in space: no distance fall-off.
    alDistanceModel(AL_NONE);
    return true;
}

}  // namespace

bool AudioDevice::Open(const std::string& driver) {
    State& s = S();
    if (s.context) return true;
    // A failed opening is remembered, so EnsureOpen does not probe for devices again on each call.
    if (s.tried) return false;
    s.tried = true;
    // The final 0 keeps a value already set in the environment. This comes before alcOpenDevice so
    // that OpenAL can still see it.
    if (!driver.empty()) setenv("ALSOFT_DRIVERS", driver.c_str(), 0);
    if (ALCdevice* device = alcOpenDevice(nullptr)) {
        if (!MakeContext(device, nullptr)) return false;
        // The moment sound starts: what the device plays from here on lines up with the log.
        const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
        Log::Info(Format("AudioDevice -> Sound output opened: {0}", name ? name : "?"));
        return true;
    }
    // Sources still play, end and report their time; nobody hears them.
    Log::Warning("AudioDevice -> No audio output device | sound plays silently");
    // 48000 / 100 gives blocks of 480 frames, which is 10 ms of sound.
    constexpr int kFrequency = 48000, kFrames = kFrequency / 100;
    if (!OpenLoopback(kFrequency)) return false;
    s.clock = std::thread([] {
        std::vector<float> scratch(kFrames * 2);
        auto next = std::chrono::steady_clock::now();
        while (!S().stop) {
            Render(scratch.data(), kFrames);
            // Each deadline builds on the previous one, not on the current time, so a late wake-up
            // is caught up instead of slowing playback.
            next += std::chrono::milliseconds(1000 * kFrames / kFrequency);
            std::this_thread::sleep_until(next);
        }
    });
    return true;
}

bool AudioDevice::OpenLoopback(int frequency) {
    State& s = S();
    if (s.context) return s.render != nullptr;
    s.tried = true;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    s.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !s.render) {
        Log::Error("AudioDevice -> OpenAL has no loopback device");
        return false;
    }
    // The format fixes what Render writes: two floats per frame, hence the clock thread's buffer
    // of kFrames * 2.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, frequency, ALC_HRTF_SOFT, ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
    return MakeContext(open(nullptr), attributes);
}

bool AudioDevice::EnsureOpen() { return S().context || Open(); }
int AudioDevice::Frequency() { return S().frequency; }
bool AudioDevice::Silent() { return S().clock.joinable(); }

void AudioDevice::Render(float* out, int frames) {
    State& s = S();
    if (s.render && s.device) s.render(s.device, out, frames);
}

}  // namespace engine
