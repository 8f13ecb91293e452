/*
 * Puts the entry that ResolveLocal picks for a locale into the label. Unlike LocalizedTextByKey,
 * the texts are stored in the component itself.
 */
#include "kit/RTLTMPro Localization/Scripts/LocalizedText.h"

#include "kit/Localization/Scripts/LocalizedLookup.h"

namespace Tessarin::RTLTMProLocalization {

namespace {
[[maybe_unused]] const bool registered = engine::RegisterComponent<LocalizedText>("RTLTMProLocalization.LocalizedText");
// Accepts each entry ResolveLocal offers, so an entry with an empty text counts too.
bool Any(const LocalizedText::Local&) { return true; }
}  // namespace

void LocalizedText::Local::Reflect(engine::RecordBuilder<Local>& r) { r.Field("key", &Local::key).Field("text", &Local::text); }

void LocalizedText::Reflect(engine::TypeBuilder<LocalizedText>& t) {
    t.Field("fallbackToDefault", &LocalizedText::fallbackToDefault).Field("locals", &LocalizedText::locals);
}

void LocalizedText::Awake() { mText = GetComponent<engine::RtlTextLabel>(); }

void LocalizedText::LocalizationManager_OnLocalizaionChanged(const std::string& local) {
    // Repeats the lookup if Awake has not run yet or found no label.
    if (!mText) mText = GetComponent<engine::RtlTextLabel>();
    // When no entry is resolved, the label keeps its previous text.
    if (const Local* entry = Localization::ResolveLocal(nullptr, gameObject().name(), locals, fallbackToDefault, local, Any))
        if (mText) mText->text = entry->text;
}

}  // namespace Tessarin::RTLTMProLocalization
