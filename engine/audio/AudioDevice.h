#pragma once
#include <string>

namespace engine {

class AudioSource;

// The process's one OpenAL Soft device and context, open for the rest of the run. Headless
// runs use OpenAL's "null" driver; tests may open the loopback device, which mixes only when
// asked to and so lets them read what was really played. Main thread only.
class AudioDevice {
public:
    // Opens the output device through `driver` ("null", "wave", "pulse"...; empty leaves it to
    // OpenAL and to the ALSOFT_DRIVERS variable, which wins when set). False when no device opens;
    // sound is then silent for the run.
    static bool Open(const std::string& driver = "");
    static bool OpenLoopback(int frequency);
    // Opens the default device on first use; false when none could be opened.
    static bool EnsureOpen();
    static bool IsOpen();
    static int Frequency();

    // Loopback only: mixes the next `frames` stereo frames of float samples into `out`.
    static void Render(float* out, int frames);

    // The runtime calls this once per frame with its clock: delayed starts fall due and
    // finished one-shots give back their voices.
    static void Update(double now);
    static double Now();

private:
    friend class AudioSource;
    static void Register(AudioSource* source);
    static void Unregister(AudioSource* source);
};

}  // namespace engine
