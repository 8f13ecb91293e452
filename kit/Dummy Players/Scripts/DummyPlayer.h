#pragma once
#include <string>

#include "engine/ui/UiAssets.h"

namespace Tessarin::DummyPlayers {

// A placeholder player profile (data asset "Dummy Player"), for screens shown before real
// players exist; it has no behaviour.
struct DummyPlayer {
    std::string title;
    engine::SpritePtr avatar;
    std::string country;

    template <class B>
    static void Reflect(B& b) {
        b.Field("title", &DummyPlayer::title).Field("avatar", &DummyPlayer::avatar).Field("country", &DummyPlayer::country);
    }
};

}  // namespace Tessarin::DummyPlayers
