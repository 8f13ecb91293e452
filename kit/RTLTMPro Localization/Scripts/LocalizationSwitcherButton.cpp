/*
 * Works out which locale the button switches to, using the entry order of a LocalizedText as the
 * cycle. The base class asks for it through NextLocal.
 */
#include "kit/RTLTMPro Localization/Scripts/LocalizationSwitcherButton.h"

#include "kit/Localization/Scripts/LocalizationManager.h"

namespace Tessarin::RTLTMProLocalization {

using Localization::LocalizationManager;

namespace {
// The variable exists for its initializer, which registers the component during static
// initialization.
[[maybe_unused]] const bool registered =
    engine::RegisterComponent<LocalizationSwitcherButton>("RTLTMProLocalization.LocalizationSwitcherButton");
}  // namespace

void LocalizationSwitcherButton::Reflect(engine::TypeBuilder<LocalizationSwitcherButton>& t) {
    t.Field("rTLTextMeshPro", &LocalizationSwitcherButton::rTLTextMeshPro)
        .Field("localizedText", &LocalizationSwitcherButton::localizedText);
}

std::string LocalizationSwitcherButton::GetNextLocal() const {
    const LocalizationManager* manager = LocalizationManager::Instance();
    if (!localizedText || !manager) return "";
    const std::string current = manager->GetLocal();
    // With entries en, fa, ar, the current locale fa gives ar, and ar wraps round to en.
    return KeyAfter(localizedText->locals, [&](const auto& entry) { return entry.key == current; });
}

}  // namespace Tessarin::RTLTMProLocalization
