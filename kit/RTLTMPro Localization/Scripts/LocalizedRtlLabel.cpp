/*
 * Ties a label component's lifetime to the static locale event: subscribed in Start, unsubscribed
 * in OnDestroy.
 */
#include "kit/RTLTMPro Localization/Scripts/LocalizedRtlLabel.h"

#include "kit/Localization/Scripts/LocalizationManager.h"

namespace Tessarin::RTLTMProLocalization {

using Localization::LocalizationManager;

void LocalizedRtlLabel::Start() {
    LocalizationManager::OnLocalizaionChanged.Subscribe(this, &LocalizedRtlLabel::LocalizationManager_OnLocalizaionChanged);
    // Changes raised before the subscription were missed, so the stored locale is applied once by
    // hand.
    LocalizationManager_OnLocalizaionChanged(LocalizationManager::StoredLocal());
}

void LocalizedRtlLabel::OnDestroy() {
    LocalizationManager::OnLocalizaionChanged.Unsubscribe(this, &LocalizedRtlLabel::LocalizationManager_OnLocalizaionChanged);
}

engine::RtlTextLabel* LocalizedRtlLabel::Label() {
    // A failed lookup is repeated on the next call.
    if (!mText) mText = GetComponent<engine::RtlTextLabel>();
    return mText.get();
}

}  // namespace Tessarin::RTLTMProLocalization
