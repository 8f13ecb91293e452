/*
 * Turns play requests into the static OnPlayMusic event, which carries a track's key. A request by
 * name is first translated to a key by the SoundManager.
 */
#include "kit/Sound Management/Scripts/MusicHandler.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "kit/Sound Management/Scripts/SoundManager.h"

namespace Tessarin::SoundManagment {

engine::StaticEvent<int32_t> MusicHandler::OnPlayMusic;

ENGINE_COMPONENT(MusicHandler);

// Authored calls choose among the overloads by their arguments.
void MusicHandler::Reflect(engine::TypeBuilder<MusicHandler>& t) {
    // The casts are needed because the address of an overloaded method is ambiguous.
    t.Method("Play", static_cast<void (MusicHandler::*)(int32_t)>(&MusicHandler::Play))
        .Method("Play", static_cast<void (MusicHandler::*)(const std::string&)>(&MusicHandler::Play));
}

void MusicHandler::Play(int32_t key) { OnPlayMusic.Raise(key); }

void MusicHandler::Play(const std::string& name) {
    int32_t key = SoundManager::Instance()->MusicNameToKey(name);
    // -1 means the name is unknown; returning here keeps it from reaching the listeners as a key.
    if (key == -1) {
        engine::Log::Error(engine::Format("SoundManager -> no Music available with name: {0}", name));
        return;
    }
    Play(key);
}

}  // namespace Tessarin::SoundManagment
