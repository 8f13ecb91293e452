/*
 * Reads and writes on/off states and volumes in the preference store, taking on and volume 1 as
 * defaults, and toggles the off indicator.
 */
#include "kit/Sound Management/Scripts/SoundPrefs.h"

#include "engine/prefs/PlayerPrefs.h"

namespace Tessarin::SoundManagment {

using engine::PlayerPrefs;

bool SoundPrefs::ReadState(const std::string& key) { return PlayerPrefs::GetInt(key, 1) == 1; }

void SoundPrefs::StoreState(const std::string& key, bool state) {
    PlayerPrefs::SetInt(key, state ? 1 : 0);
    PlayerPrefs::Save();
}

float SoundPrefs::ReadVolume(const std::string& key) { return PlayerPrefs::GetFloat(key, 1); }

// Stores the value as given, without clamping; SoundVolume calls it for each slider change it
// handles.
void SoundPrefs::StoreVolume(const std::string& key, float volume) {
    PlayerPrefs::SetFloat(key, volume);
    PlayerPrefs::Save();
}

void SoundPrefs::ShowOff(const engine::Ref<engine::GameObject>& indicator, bool off) {
    if (indicator) indicator->SetActive(off);
}

}  // namespace Tessarin::SoundManagment
