/*
 * Puts the text for the current locale into an Arabic text component whenever the locale changes.
 * Awake finds that component, and the change handler leaves the choice of entry, including the
 * fallback, to the shared lookup.
 */
#include "kit/Arabic Localization/Scripts/LocalizedText.h"

#include "kit/Localization/Scripts/LocalizedLookup.h"

namespace Tessarin::ArabicLocalization {

namespace {
// Registered under its namespace: the plain-text component of the same name exists too.
[[maybe_unused]] const bool registered = engine::RegisterComponent<LocalizedText>("ArabicLocalization.LocalizedText");
const Localization::LocalizedMessages messages{"Localized Text", "text"};
// The lookup takes a test for usable entries; this one accepts all, so an entry with empty text
// still counts.
bool Any(const LocalizedText::Local&) { return true; }
}  // namespace

void LocalizedText::Local::Reflect(engine::RecordBuilder<Local>& r) { r.Field("key", &Local::key).Field("text", &Local::text); }

void LocalizedText::Reflect(engine::TypeBuilder<LocalizedText>& t) {
    t.Field("fallbackToDefault", &LocalizedText::fallbackToDefault).Field("locals", &LocalizedText::locals);
}

void LocalizedText::Awake() { mText = GetComponent<ArabicSupport::ArabicTextUGUI>(); }

void LocalizedText::LocalizationManager_OnLocalizaionChanged(const std::string& local) {
    // With no entry found, the text on screen stays as it was.
    if (const Local* entry = Localization::ResolveLocal(&messages, gameObject().name(), locals, fallbackToDefault, local, Any))
        if (mText) mText->SetText(entry->text);
}

}  // namespace Tessarin::ArabicLocalization
