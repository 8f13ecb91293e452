#pragma once
#include <string>

#include "engine/core/StaticEvent.h"
#include "kit/Sound Management/Scripts/SoundSwitch.h"

namespace Tessarin::SoundManagment {

// Turns sound effects on and off, stores the state and shows `sfxOff` while it is off.
class SFXSwitcher : public SoundSwitch<SFXSwitcher> {
public:
    static engine::StaticEvent<bool> OnSFXStateChanged;  // SFXStateChanged(bool state)
    engine::Ref<engine::GameObject> sfxOff;
    bool sfxState = true;
    static const std::string PlayerPrefsKey;

    static void Reflect(engine::TypeBuilder<SFXSwitcher>& t);

private:
    friend class SoundSwitch<SFXSwitcher>;
    bool& State() { return sfxState; }
    const engine::Ref<engine::GameObject>& Off() const { return sfxOff; }
    static engine::StaticEvent<bool>& Event() { return OnSFXStateChanged; }
};

}  // namespace Tessarin::SoundManagment
