#include "kit/Arabic Localization/Scripts/LocalizationSwitcherButton.h"

#include "kit/Localization/Scripts/LocalizationManager.h"

namespace Tessarin::ArabicLocalization {

namespace {
[[maybe_unused]] const bool registered =
    engine::RegisterComponent<LocalizationSwitcherButton>("ArabicLocalization.LocalizationSwitcherButton");
}  // namespace

void LocalizationSwitcherButton::Reflect(engine::TypeBuilder<LocalizationSwitcherButton>& t) {
    t.Field("arabicTextUGUI", &LocalizationSwitcherButton::arabicTextUGUI).Field("localizedText", &LocalizationSwitcherButton::localizedText);
}

void LocalizationSwitcherButton::Awake() {
    button = GetComponent<engine::Button>();
    if (button) clickListener = button->onClick.AddListener([this] { Button_OnClick(); });
}

void LocalizationSwitcherButton::OnDestroy() {
    if (button) button->onClick.RemoveListener(clickListener);
}

void LocalizationSwitcherButton::Button_OnClick() {
    if (auto* manager = Localization::LocalizationManager::Instance()) manager->Switch(GetLocalFromText());
}

std::string LocalizationSwitcherButton::GetLocalFromText() const {
    if (!localizedText || !arabicTextUGUI) return "";
    const auto& locals = localizedText->locals;
    for (std::size_t i = 0; i < locals.size(); ++i)
        if (locals[i].text == arabicTextUGUI->Text()) return locals[(i + 1) % locals.size()].key;
    return "";
}

}  // namespace Tessarin::ArabicLocalization
