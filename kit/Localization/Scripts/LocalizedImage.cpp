/*
 * Puts the sprite of the announced locale into the object's UI image, leaving the choice of entry
 * to ResolveLocal.
 */
#include "kit/Localization/Scripts/LocalizedImage.h"

#include "kit/Localization/Scripts/LocalizedLookup.h"

namespace Tessarin::Localization {

ENGINE_COMPONENT(LocalizedImage);

namespace {
const LocalizedMessages messages{"Localized Image", "sprite"};
// An entry without its asset counts as missing.
bool Assigned(const LocalizedImage::Local& entry) { return entry.sprite != nullptr; }
}  // namespace

void LocalizedImage::Local::Reflect(engine::RecordBuilder<Local>& r) { r.Field("key", &Local::key).Field("sprite", &Local::sprite); }

void LocalizedImage::Reflect(engine::TypeBuilder<LocalizedImage>& t) {
    t.Field("fallbackToDefault", &LocalizedImage::fallbackToDefault).Field("locals", &LocalizedImage::locals);
}

void LocalizedImage::Awake() { mImage = GetComponent<engine::Image>(); }

void LocalizedImage::LocalizationManager_OnLocalizaionChanged(const std::string& local) {
    // Retried while unset, so an image added after Awake is still found.
    if (!mImage) mImage = GetComponent<engine::Image>();
    // With only an en entry and local fr, the miss is logged; if fallback is on and the default is
    // en, the en sprite is shown.
    if (const Local* entry = ResolveLocal(&messages, gameObject().name(), locals, fallbackToDefault, local, Assigned))
        if (mImage) mImage->sprite = entry->sprite;
}

}  // namespace Tessarin::Localization
