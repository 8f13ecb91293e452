#pragma once
#include <string>

namespace engine {

// The process's one OpenAL Soft device and context, open for the rest of the run. Headless
// runs use OpenAL's "null" driver; tests may open the loopback device, which mixes only when
// asked to and so lets them read what was really played. Main thread only.
class AudioDevice {
public:
    // Opens the output device through `driver` ("null", "wave", "pulse"...; empty leaves it to
    // OpenAL and to the ALSOFT_DRIVERS variable, which wins when set). When no device opens,
    // sound runs silently on a device mixed in real time, so playback still ends and advances
    // as it would be heard. False only when OpenAL cannot mix at all.
    static bool Open(const std::string& driver = "");
    static bool OpenLoopback(int frequency);
    // Opens the default device on first use; false when none could be opened.
    static bool EnsureOpen();
    static int Frequency();
    // True once Open found no output device and sound plays unheard.
    static bool Silent();

    // Loopback only (and not while sound plays silently): mixes the next `frames` stereo
    // frames of float samples into `out`.
    static void Render(float* out, int frames);
};

}  // namespace engine
