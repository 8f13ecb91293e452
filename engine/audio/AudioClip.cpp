/*
 * Wraps decoded samples in a shared clip and uploads them to OpenAL when a buffer is first asked
 * for. Load returns a clip even when decoding fails, with no samples in it, so callers get silence
 * instead of null.
 */
#include "engine/audio/AudioClip.h"

#include <AL/al.h>

#include <filesystem>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    std::string error;
    auto pcm = DecodeAudioFile(path, error);
    if (!pcm) Log::Error(Format("AudioClip -> Can't decode {0}: {1} | it plays silence", path, error));
    return FromPcm(std::filesystem::path(path).stem().string(), pcm ? std::move(*pcm) : Pcm{});
}

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::string name, Pcm pcm) {
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(pcm)));
}

AudioClip::~AudioClip() {
    if (buffer_) alDeleteBuffers(1, &buffer_);
}

// 24000 frames at 48000 Hz last 0.5 seconds; a failed clip has frequency 0 and skips the division.
float AudioClip::length() const { return pcm_.frequency ? float(double(pcm_.Frames()) / pcm_.frequency) : 0.0f; }

unsigned AudioClip::Buffer() {
    if (IsSilent() || !AudioDevice::EnsureOpen()) return 0;
    if (buffer_) return buffer_;
    // Clears an error left by earlier calls, so the check below speaks only for this upload.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, pcm_.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm_.samples.data(),
                 ALsizei(pcm_.samples.size() * sizeof(std::int16_t)), pcm_.frequency);
    if (alGetError() != AL_NO_ERROR) {
        Log::Error(Format("AudioClip -> OpenAL refused the sound of {0}", name_));
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    // Kept only after a successful upload; after a refusal the next call tries again.
    buffer_ = buffer;
    return buffer_;
}

}  // namespace engine
