#include "kit/RTLTMPro Localization/Scripts/LocalizedStyle.h"

#include "engine/ui/UiAssets.h"
#include "kit/Localization/Scripts/LocalizationManager.h"

namespace Tessarin::RTLTMProLocalization {

using Localization::LocalizationManager;

ENGINE_COMPONENT(LocalizedStyle);

void LocalStyle::Reflect(engine::RecordBuilder<LocalStyle>& r) {
    r.Field("local", &LocalStyle::local)
        .Field("OverrideAlignment", &LocalStyle::OverrideAlignment)
        .Field("alignment", &LocalStyle::alignment)
        .Field("OverrideFontStyle", &LocalStyle::OverrideFontStyle)
        .Field("fontStyle", &LocalStyle::fontStyle)
        .Field("OverrideFontMaterial", &LocalStyle::OverrideFontMaterial)
        .Field("fontMaterial", &LocalStyle::fontMaterial)
        .Field("events", &LocalStyle::events);
}

void LocalizedStyle::Reflect(engine::TypeBuilder<LocalizedStyle>& t) { t.Field("localStyles", &LocalizedStyle::localStyles); }

void LocalizedStyle::Start() {
    LocalizationManager::OnLocalizaionChanged.Subscribe(this, &LocalizedStyle::LocalizationManager_OnLocalizaionChanged);
    LocalizationManager_OnLocalizaionChanged(LocalizationManager::StoredLocal());
}

void LocalizedStyle::OnDestroy() {
    LocalizationManager::OnLocalizaionChanged.Unsubscribe(this, &LocalizedStyle::LocalizationManager_OnLocalizaionChanged);
}

void LocalizedStyle::LocalizationManager_OnLocalizaionChanged(const std::string& local) {
    if (!mText) mText = GetComponent<engine::RtlTextLabel>();
    for (const LocalStyle& style : localStyles) {
        if (!LocalizationManager::SameLocal(style.local, local)) continue;
        if (mText) {
            if (style.OverrideAlignment) mText->alignment = style.alignment;
            if (style.OverrideFontStyle) mText->fontStyle = style.fontStyle;
            if (style.OverrideFontMaterial) mText->font = style.fontMaterial;
        }
        style.events.Invoke();
        return;
    }
}

}  // namespace Tessarin::RTLTMProLocalization
