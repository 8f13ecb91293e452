/*
 * Defines the sound effect slider's event and storage key for SoundVolume.
 */
#include "kit/Sound Management/Scripts/SFXVolumeManager.h"

namespace Tessarin::SoundManagment {

engine::StaticEvent<float> SFXVolumeManager::OnSFXVolumeChanged;
// Changing this text would abandon volumes already stored.
const std::string SFXVolumeManager::PlayerPrefsKey = "PLAYERPREFS_SFXVOLUME";

ENGINE_COMPONENT(SFXVolumeManager);

void SFXVolumeManager::Reflect(engine::TypeBuilder<SFXVolumeManager>& t) { t.Field("sfxOff", &SFXVolumeManager::sfxOff); }

}  // namespace Tessarin::SoundManagment
