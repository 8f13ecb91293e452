/*
 * Refreshes a label from the manager's shared data set whenever the locale changes, so the
 * component holds just a key and not the texts.
 */
#include "kit/RTLTMPro Localization/Scripts/LocalizedTextByKey.h"

#include "kit/Localization/Scripts/LocalizationManager.h"

namespace Tessarin::RTLTMProLocalization {

using Localization::LocalizationManager;

ENGINE_COMPONENT(LocalizedTextByKey);

void LocalizedTextByKey::Reflect(engine::TypeBuilder<LocalizedTextByKey>& t) {
    t.Field("fallbackToDefault", &LocalizedTextByKey::fallbackToDefault).Field("key", &LocalizedTextByKey::key);
}

// The data set reads the current locale itself.
void LocalizedTextByKey::LocalizationManager_OnLocalizaionChanged(const std::string&) {
    engine::RtlTextLabel* label = Label();
    const LocalizationManager* manager = LocalizationManager::Instance();
    if (!manager) return;
    // An empty optional leaves the label's old text in place, while a text that is found but empty
    // clears the label.
    if (std::optional<std::string> text = manager->GetText(key, fallbackToDefault))
        if (label) label->text = *text;
}

}  // namespace Tessarin::RTLTMProLocalization
