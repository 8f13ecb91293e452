/*
 * Defines the music slider's event and storage key; SoundVolume supplies the behaviour.
 */
#include "kit/Sound Management/Scripts/MusicVolumeManager.h"

namespace Tessarin::SoundManagment {

engine::StaticEvent<float> MusicVolumeManager::OnMusicVolumeChanged;
// Must differ from the other sound settings' keys.
const std::string MusicVolumeManager::PlayerPrefsKey = "PLAYERPREFS_MUSICVOLUME";

ENGINE_COMPONENT(MusicVolumeManager);

void MusicVolumeManager::Reflect(engine::TypeBuilder<MusicVolumeManager>& t) { t.Field("musicOff", &MusicVolumeManager::musicOff); }

}  // namespace Tessarin::SoundManagment
