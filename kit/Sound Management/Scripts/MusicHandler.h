#pragma once
#include <cstdint>
#include <string>

#include "engine/core/StaticEvent.h"
#include "engine/scene/TypeRegistry.h"

namespace Tessarin::SoundManagment {

// Asks the sound manager for a music track; meant for authored events such as a button's click.
class MusicHandler : public engine::Component {
public:
    static engine::StaticEvent<int32_t> OnPlayMusic;

    void Play(int32_t key);
    // Looks the name up in the sound manager (made when there is none).
    void Play(const std::string& name);

    static void Reflect(engine::TypeBuilder<MusicHandler>& t);
};

}  // namespace Tessarin::SoundManagment
