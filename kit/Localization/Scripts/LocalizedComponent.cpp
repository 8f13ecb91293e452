#include "kit/Localization/Scripts/LocalizedComponent.h"

#include "kit/Localization/Scripts/LocalizationManager.h"

namespace Tessarin::Localization {

void LocalizedComponent::OnEnable() {
    LocalizationManager::OnLocalizaionChanged.Subscribe(this, &LocalizedComponent::LocalizationManager_OnLocalizaionChanged);
}

void LocalizedComponent::OnDisable() {
    LocalizationManager::OnLocalizaionChanged.Unsubscribe(this, &LocalizedComponent::LocalizationManager_OnLocalizaionChanged);
}

// Read directly, not through GetLocal: the default is applied by the lookup's fallback.
void LocalizedComponent::Start() { LocalizationManager_OnLocalizaionChanged(LocalizationManager::StoredLocal()); }

}  // namespace Tessarin::Localization
