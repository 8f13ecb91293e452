/*
 * Restyles a right-to-left label when the locale changes. The base class delivers the locale, the
 * handler searches localStyles for it, copies the overridden properties to the label and then
 * fires the style's events.
 */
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

void LocalizedStyle::LocalizationManager_OnLocalizaionChanged(const std::string& local) {
    engine::RtlTextLabel* label = Label();
    // List order matters: the first style for the locale is applied and the return below skips
    // later duplicates.
    for (const LocalStyle& style : localStyles) {
        if (!LocalizationManager::SameLocal(style.local, local)) continue;
        if (label) {
            // A property without its override flag keeps whatever the label has, including a value
            // set by an earlier locale's style.
            if (style.OverrideAlignment) label->alignment = style.alignment;
            if (style.OverrideFontStyle) label->fontStyle = style.fontStyle;
            if (style.OverrideFontMaterial) label->font = style.fontMaterial;
        }
        // Runs after the label is updated, so listeners see the new look, and also runs when there
        // is no label.
        style.events.Invoke();
        return;
    }
}

}  // namespace Tessarin::RTLTMProLocalization
