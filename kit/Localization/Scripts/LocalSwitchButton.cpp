/*
 * Ties a button's click to a locale switch, with the subclass naming the next locale at the time
 * of the click.
 */
#include "kit/Localization/Scripts/LocalSwitchButton.h"

#include "kit/Localization/Scripts/LocalizationManager.h"

namespace Tessarin::Localization {

void LocalSwitchButton::Awake() {
    button = GetComponent<engine::Button>();
    // The listener captures this, so OnDestroy has to remove it.
    if (button) clickListener = button->onClick.AddListener([this] { Button_OnClick(); });
}

void LocalSwitchButton::OnDestroy() {
    if (button) button->onClick.RemoveListener(clickListener);
}

void LocalSwitchButton::Button_OnClick() {
    if (auto* manager = LocalizationManager::Instance()) manager->Switch(NextLocal());
}

}  // namespace Tessarin::Localization
