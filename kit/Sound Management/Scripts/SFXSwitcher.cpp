/*
 * Defines the sound effect switch's event, storage key and reflected members on top of
 * SoundSwitch.
 */
#include "kit/Sound Management/Scripts/SFXSwitcher.h"

namespace Tessarin::SoundManagment {

engine::StaticEvent<bool> SFXSwitcher::OnSFXStateChanged;
// Separate from the music key, so the two states are stored independently.
const std::string SFXSwitcher::PlayerPrefsKey = "PLAYERPREFS_SFXSTATE";

ENGINE_COMPONENT(SFXSwitcher);

void SFXSwitcher::Reflect(engine::TypeBuilder<SFXSwitcher>& t) {
    t.Field("sfxOff", &SFXSwitcher::sfxOff)
        .Method("SwitchState", &SFXSwitcher::SwitchState)
        .Method("SetState", &SFXSwitcher::SetState);
}

}  // namespace Tessarin::SoundManagment
