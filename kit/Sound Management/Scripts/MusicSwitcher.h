#pragma once
#include <string>

#include "engine/core/StaticEvent.h"
#include "kit/Sound Management/Scripts/SoundSwitch.h"

namespace Tessarin::SoundManagment {

// Turns music on and off, stores the state and shows `musicOff` while it is off.
class MusicSwitcher : public SoundSwitch<MusicSwitcher> {
public:
    static engine::StaticEvent<bool> OnMusicStateChanged;  // MusicStateChanged(bool state)
    engine::Ref<engine::GameObject> musicOff;
    bool musicState = true;
    static const std::string PlayerPrefsKey;

    static void Reflect(engine::TypeBuilder<MusicSwitcher>& t);

private:
    friend class SoundSwitch<MusicSwitcher>;
    bool& State() { return musicState; }
    const engine::Ref<engine::GameObject>& Off() const { return musicOff; }
    static engine::StaticEvent<bool>& Event() { return OnMusicStateChanged; }
};

}  // namespace Tessarin::SoundManagment
