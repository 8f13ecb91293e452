/*
 * Writes the announced locale's entry into the object's plain text, with ResolveLocal choosing the
 * entry.
 */
#include "kit/Localization/Scripts/LocalizedText.h"

#include "kit/Localization/Scripts/LocalizedLookup.h"

namespace Tessarin::Localization {

ENGINE_COMPONENT(LocalizedText);

namespace {
const LocalizedMessages messages{"Localized Text", "text"};
// An entry with empty text is accepted too, so it blanks the label instead of falling back.
bool Any(const LocalizedText::Local&) { return true; }
}  // namespace

void LocalizedText::Local::Reflect(engine::RecordBuilder<Local>& r) { r.Field("key", &Local::key).Field("text", &Local::text); }

void LocalizedText::Reflect(engine::TypeBuilder<LocalizedText>& t) {
    t.Field("fallbackToDefault", &LocalizedText::fallbackToDefault).Field("locals", &LocalizedText::locals);
}

void LocalizedText::Awake() { mText = GetComponent<engine::Text>(); }

void LocalizedText::LocalizationManager_OnLocalizaionChanged(const std::string& local) {
    if (!mText) mText = GetComponent<engine::Text>();
    // Keys ignore letter case, so local FR selects an fr entry. When nothing resolves, the old
    // text stays.
    if (const Local* entry = ResolveLocal(&messages, gameObject().name(), locals, fallbackToDefault, local, Any))
        if (mText) mText->text = entry->text;
}

}  // namespace Tessarin::Localization
