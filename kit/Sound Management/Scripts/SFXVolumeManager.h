#pragma once
#include <string>

#include "engine/core/StaticEvent.h"
#include "kit/Sound Management/Scripts/SoundVolume.h"

namespace Tessarin::SoundManagment {

// A slider that sets the sound effect volume, stores it and shows `sfxOff` (optional) at 0.
class SFXVolumeManager : public SoundVolume<SFXVolumeManager> {
public:
    static engine::StaticEvent<float> OnSFXVolumeChanged;  // SFXVolumeChanged(float volume)
    engine::Ref<engine::GameObject> sfxOff;
    engine::Ref<engine::Slider> volumeSlider;
    static const std::string PlayerPrefsKey;

    static void Reflect(engine::TypeBuilder<SFXVolumeManager>& t);

private:
    friend class SoundVolume<SFXVolumeManager>;
    const engine::Ref<engine::GameObject>& Off() const { return sfxOff; }
    static engine::StaticEvent<float>& Callback() { return OnSFXVolumeChanged; }
};

}  // namespace Tessarin::SoundManagment
