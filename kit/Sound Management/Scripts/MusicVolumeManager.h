#pragma once
#include <string>

#include "engine/core/StaticEvent.h"
#include "kit/Sound Management/Scripts/SoundVolume.h"

namespace Tessarin::SoundManagment {

// A slider that sets the music volume, stores it and shows `musicOff` (optional) at 0.
class MusicVolumeManager : public SoundVolume<MusicVolumeManager> {
public:
    static engine::StaticEvent<float> OnMusicVolumeChanged;  // MusicVolumeChanged(float volume)
    engine::Ref<engine::GameObject> musicOff;
    engine::Ref<engine::Slider> volumeSlider;
    static const std::string PlayerPrefsKey;

    static void Reflect(engine::TypeBuilder<MusicVolumeManager>& t);

private:
    friend class SoundVolume<MusicVolumeManager>;
    const engine::Ref<engine::GameObject>& Off() const { return musicOff; }
    static engine::StaticEvent<float>& Callback() { return OnMusicVolumeChanged; }
};

}  // namespace Tessarin::SoundManagment
