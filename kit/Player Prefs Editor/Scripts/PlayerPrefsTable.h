#pragma once
#include <vector>

#include "kit/Player Prefs Editor/Scripts/PlayerPrefsEntry.h"

namespace Tessarin::SoundManagment {

// A data asset listing preferences for authoring tools; no behaviour of the game reads it.
struct PlayerPrefsTable {
    std::vector<PlayerPrefsEntry> prefs;

    template <class B>
    static void Reflect(B& b) {
        b.Field("prefs", &PlayerPrefsTable::prefs);
    }
};

}  // namespace Tessarin::SoundManagment
