/*
 * Turns play requests into the static OnPlaySFX event, which carries key, delay and one-shot flag.
 * The shorter overloads end in the three-argument one, so it is the single place that raises the
 * event.
 */
#include "kit/Sound Management/Scripts/SFXHandler.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "kit/Sound Management/Scripts/SoundManager.h"

namespace Tessarin::SoundManagment {

engine::StaticEvent<int32_t, float, bool> SFXHandler::OnPlaySFX;

ENGINE_COMPONENT(SFXHandler);

// Authored calls choose among the overloads by their arguments.
void SFXHandler::Reflect(engine::TypeBuilder<SFXHandler>& t) {
    t.Method("Play", static_cast<void (SFXHandler::*)(int32_t)>(&SFXHandler::Play))
        .Method("Play", static_cast<void (SFXHandler::*)(int32_t, float, bool)>(&SFXHandler::Play))
        .Method("Play", static_cast<void (SFXHandler::*)(const std::string&)>(&SFXHandler::Play));
}

// A bare key means no delay and not one-shot.
void SFXHandler::Play(int32_t key) { Play(key, 0, false); }

void SFXHandler::Play(int32_t key, float delay, bool oneShot) { OnPlaySFX.Raise(key, delay, oneShot); }

void SFXHandler::Play(const std::string& name) {
    int32_t key = SoundManager::Instance()->SFXNameToKey(name);
    // An unknown name gives -1, which is logged and dropped before the event.
    if (key == -1) {
        engine::Log::Error(engine::Format("SoundManager -> no SFX availble with name: {0}", name));
        return;
    }
    Play(key, 0, false);
}

}  // namespace Tessarin::SoundManagment
