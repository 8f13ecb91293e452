#pragma once
#include <string>

#include "engine/scene/GameObject.h"

namespace Tessarin::SoundManagment {

// What the switches and sliders share: how they store their setting and show it.
class SoundPrefs {
public:
    // A stored state is on only when it is 1; nothing stored counts as on.
    static bool ReadState(const std::string& key);
    // Stores 1 or 0 and saves the preference store at once.
    static void StoreState(const std::string& key, bool state);
    static float ReadVolume(const std::string& key);
    static void StoreVolume(const std::string& key, float volume);
    // Shows an optional off indicator when `off` holds, hides it otherwise.
    static void ShowOff(const engine::Ref<engine::GameObject>& indicator, bool off);
};

}  // namespace Tessarin::SoundManagment
