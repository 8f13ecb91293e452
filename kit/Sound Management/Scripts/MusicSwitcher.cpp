/*
 * Defines the music switch's event, storage key and reflected members; the switching comes from
 * SoundSwitch.
 */
#include "kit/Sound Management/Scripts/MusicSwitcher.h"

namespace Tessarin::SoundManagment {

engine::StaticEvent<bool> MusicSwitcher::OnMusicStateChanged;
// Renaming this key would orphan states already saved under it.
const std::string MusicSwitcher::PlayerPrefsKey = "PLAYERPREFS_MUSICSTATE";

ENGINE_COMPONENT(MusicSwitcher);

void MusicSwitcher::Reflect(engine::TypeBuilder<MusicSwitcher>& t) {
    t.Field("musicOff", &MusicSwitcher::musicOff)
        .Method("SwitchState", &MusicSwitcher::SwitchState)
        .Method("SetState", &MusicSwitcher::SetState);
}

}  // namespace Tessarin::SoundManagment
