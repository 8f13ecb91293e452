#include "kit/RTLTMPro Localization/Scripts/LocalizedTextByKey.h"

#include "kit/Localization/Scripts/LocalizationManager.h"

namespace Tessarin::RTLTMProLocalization {

using Localization::LocalizationManager;

ENGINE_COMPONENT(LocalizedTextByKey);

void LocalizedTextByKey::Reflect(engine::TypeBuilder<LocalizedTextByKey>& t) {
    t.Field("fallbackToDefault", &LocalizedTextByKey::fallbackToDefault).Field("key", &LocalizedTextByKey::key);
}

void LocalizedTextByKey::Start() {
    LocalizationManager::OnLocalizaionChanged.Subscribe(this, &LocalizedTextByKey::LocalizationManager_OnLocalizaionChanged);
    LocalizationManager_OnLocalizaionChanged(LocalizationManager::StoredLocal());
}

void LocalizedTextByKey::OnDestroy() {
    LocalizationManager::OnLocalizaionChanged.Unsubscribe(this, &LocalizedTextByKey::LocalizationManager_OnLocalizaionChanged);
}

// The data set reads the current locale itself.
void LocalizedTextByKey::LocalizationManager_OnLocalizaionChanged(const std::string&) {
    if (!mText) mText = GetComponent<engine::RtlTextLabel>();
    const LocalizationManager* manager = LocalizationManager::Instance();
    if (!manager) return;
    if (std::optional<std::string> text = manager->GetText(key, fallbackToDefault))
        if (mText) mText->text = *text;
}

}  // namespace Tessarin::RTLTMProLocalization
