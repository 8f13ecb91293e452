#include "kit/RTLTMPro Localization/Scripts/LocalizationSwitcherButton.h"

#include "kit/Localization/Scripts/LocalizationManager.h"

namespace Tessarin::RTLTMProLocalization {

using Localization::LocalizationManager;

namespace {
[[maybe_unused]] const bool registered =
    engine::RegisterComponent<LocalizationSwitcherButton>("RTLTMProLocalization.LocalizationSwitcherButton");
}  // namespace

void LocalizationSwitcherButton::Reflect(engine::TypeBuilder<LocalizationSwitcherButton>& t) {
    t.Field("rTLTextMeshPro", &LocalizationSwitcherButton::rTLTextMeshPro)
        .Field("localizedText", &LocalizationSwitcherButton::localizedText);
}

void LocalizationSwitcherButton::Awake() {
    button = GetComponent<engine::Button>();
    if (button) clickListener = button->onClick.AddListener([this] { Button_OnClick(); });
}

void LocalizationSwitcherButton::OnDestroy() {
    if (button) button->onClick.RemoveListener(clickListener);
}

void LocalizationSwitcherButton::Button_OnClick() {
    if (auto* manager = LocalizationManager::Instance()) manager->Switch(GetNextLocal());
}

std::string LocalizationSwitcherButton::GetNextLocal() const {
    const LocalizationManager* manager = LocalizationManager::Instance();
    if (!localizedText || !manager) return "";
    const std::string current = manager->GetLocal();
    const auto& locals = localizedText->locals;
    for (std::size_t i = 0; i < locals.size(); ++i)
        if (locals[i].key == current) return locals[(i + 1) % locals.size()].key;
    return "";
}

}  // namespace Tessarin::RTLTMProLocalization
