#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioDecoder.h"

namespace engine {

// A sound held whole in memory, shared by every source that plays it. Its OpenAL buffer is
// made on first play. A clip whose file does not decode is logged once and stays silent.
class AudioClip {
public:
    static std::shared_ptr<AudioClip> Load(const std::string& path);
    static std::shared_ptr<AudioClip> FromPcm(std::string name, Pcm pcm);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    float length() const;  // seconds
    int frequency() const { return pcm_.frequency; }
    int channels() const { return pcm_.channels; }
    std::size_t samples() const { return pcm_.Frames(); }
    bool IsSilent() const { return pcm_.samples.empty(); }

    // The OpenAL buffer of the sound, 0 for a silent clip or without a device.
    unsigned Buffer();

private:
    AudioClip(std::string name, Pcm pcm) : name_(std::move(name)), pcm_(std::move(pcm)) {}

    std::string name_;
    Pcm pcm_;
    unsigned buffer_ = 0;
};

}  // namespace engine
