#pragma once
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldCodec.h"
#include "engine/ui/Slider.h"
#include "kit/Sound Management/Scripts/SoundPrefs.h"

namespace Tessarin::SoundManagment {

// The logic of the music and effect volume sliders, which differ only in their names: Self
// gives its slider, its optional off indicator, its key and its callback list.
template <class Self>
class SoundVolume : public engine::Component {
protected:
    void Awake() override {
        Self& self = static_cast<Self&>(*this);
        self.volumeSlider = GetComponent<engine::Slider>();
        if (!self.volumeSlider) {
            engine::Log::Error(engine::Format("{0} -> needs a Slider on its scene object", TypeName()));
            return;
        }
        // Set before the handler is attached: neither the callback fires nor the store is written.
        self.volumeSlider->SetValue(SoundPrefs::ReadVolume(Self::PlayerPrefsKey));
        SoundPrefs::ShowOff(self.Off(), self.volumeSlider->value() <= 0);
        listener_ = self.volumeSlider->onValueChanged.AddListener([this](float value) { OnVolumeSliderValueChanged(value); });
    }

    void OnDestroy() override {
        Self& self = static_cast<Self&>(*this);
        if (self.volumeSlider && listener_) self.volumeSlider->onValueChanged.RemoveListener(listener_);
    }

private:
    void OnVolumeSliderValueChanged(float value) {
        SoundPrefs::ShowOff(static_cast<Self&>(*this).Off(), value <= 0);
        Self::Callback().Raise(value);
        SoundPrefs::StoreVolume(Self::PlayerPrefsKey, value);
    }

    int listener_ = 0;
};

}  // namespace Tessarin::SoundManagment
