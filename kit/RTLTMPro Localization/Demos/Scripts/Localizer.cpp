/*
 * Hands the text of an input field to the LocalizationManager as the new locale. Localize is
 * reflected by name so that authored events can call it.
 */
#include "kit/RTLTMPro Localization/Demos/Scripts/Localizer.h"

#include "kit/Localization/Scripts/LocalizationManager.h"

namespace Tessarin::RTLTMProLocalization {

ENGINE_COMPONENT(Localizer);

void Localizer::Reflect(engine::TypeBuilder<Localizer>& t) {
    t.Field("tMP_InputField", &Localizer::tMP_InputField).Method("Localize", &Localizer::Localize);
}

void Localizer::Localize() {
    auto* manager = Localization::LocalizationManager::Instance();
    if (manager && tMP_InputField) manager->Switch(tMP_InputField->text());
}

}  // namespace Tessarin::RTLTMProLocalization
