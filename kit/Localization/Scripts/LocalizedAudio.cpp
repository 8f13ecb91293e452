/*
 * Gives the audio source the clip of the announced locale. ResolveLocal chooses the entry and
 * Assigned rejects those without a clip, which sends the lookup on to the default locale if that
 * is allowed.
 */
#include "kit/Localization/Scripts/LocalizedAudio.h"

#include "kit/Localization/Scripts/LocalizedLookup.h"

namespace Tessarin::Localization {

ENGINE_COMPONENT(LocalizedAudio);

namespace {
const LocalizedMessages messages{"Localized Audio", "audio"};
// An entry without its asset counts as missing.
bool Assigned(const LocalizedAudio::Local& entry) { return entry.clip != nullptr; }
}  // namespace

void LocalizedAudio::Local::Reflect(engine::RecordBuilder<Local>& r) { r.Field("key", &Local::key).Field("clip", &Local::clip); }

void LocalizedAudio::Reflect(engine::TypeBuilder<LocalizedAudio>& t) {
    t.Field("fallbackToDefault", &LocalizedAudio::fallbackToDefault).Field("locals", &LocalizedAudio::locals);
}

void LocalizedAudio::Awake() { mAudioSource = GetComponent<engine::AudioSource>(); }

void LocalizedAudio::LocalizationManager_OnLocalizaionChanged(const std::string& local) {
    // Retried while unset, so a source added after Awake is still found.
    if (!mAudioSource) mAudioSource = GetComponent<engine::AudioSource>();
    // When no entry resolves, the previous clip stays.
    if (const Local* entry = ResolveLocal(&messages, gameObject().name(), locals, fallbackToDefault, local, Assigned))
        if (mAudioSource) mAudioSource->SetClip(entry->clip);
}

}  // namespace Tessarin::Localization
