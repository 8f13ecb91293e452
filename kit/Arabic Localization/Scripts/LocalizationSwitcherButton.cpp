/*
 * Works out the next locale for a switch button from the text the button is showing, not from the
 * current locale setting.
 */
#include "kit/Arabic Localization/Scripts/LocalizationSwitcherButton.h"

namespace Tessarin::ArabicLocalization {

namespace {
[[maybe_unused]] const bool registered =
    engine::RegisterComponent<LocalizationSwitcherButton>("ArabicLocalization.LocalizationSwitcherButton");
}  // namespace

void LocalizationSwitcherButton::Reflect(engine::TypeBuilder<LocalizationSwitcherButton>& t) {
    t.Field("arabicTextUGUI", &LocalizationSwitcherButton::arabicTextUGUI).Field("localizedText", &LocalizationSwitcherButton::localizedText);
}

// Text is compared for exact equality, so each locale's entry needs a text of its own; two equal
// entries could not be told apart.
std::string LocalizationSwitcherButton::GetLocalFromText() const {
    if (!localizedText || !arabicTextUGUI) return "";
    const std::string shown = arabicTextUGUI->Text();
    return KeyAfter(localizedText->locals, [&](const auto& entry) { return entry.text == shown; });
}

}  // namespace Tessarin::ArabicLocalization
