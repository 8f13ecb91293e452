/*
 * Forwards a locale picked by an authored action to the manager, which stores and announces it.
 */
#include "kit/Localization/Scripts/LocalizationSwitcher.h"

#include "kit/Localization/Scripts/LocalizationManager.h"

namespace Tessarin::Localization {

ENGINE_COMPONENT(LocalizationSwitcher);

void LocalizationSwitcher::Reflect(engine::TypeBuilder<LocalizationSwitcher>& t) { t.Method("Switch", &LocalizationSwitcher::Switch); }

void LocalizationSwitcher::Switch(const std::string& local) {
    // Without a manager nothing happens: the locale is neither stored nor announced.
    if (LocalizationManager* manager = LocalizationManager::Instance()) manager->Switch(local);
}

}  // namespace Tessarin::Localization
