#pragma once
#include <cstdint>
#include <string>

#include "engine/core/StaticEvent.h"
#include "engine/scene/TypeRegistry.h"

namespace Tessarin::SoundManagment {

// Asks the sound manager for a sound effect; meant for authored events such as a button's click.
class SFXHandler : public engine::Component {
public:
    static engine::StaticEvent<int32_t, float, bool> OnPlaySFX;

    void Play(int32_t key);
    void Play(int32_t key, float delay, bool oneShot);
    // Looks the name up in the sound manager (made when there is none).
    void Play(const std::string& name);

    static void Reflect(engine::TypeBuilder<SFXHandler>& t);
};

}  // namespace Tessarin::SoundManagment
