#pragma once
#include <string>

#include "engine/scene/TypeRegistry.h"
#include "engine/ui/RtlTextLabel.h"
#include "kit/Localization/Scripts/LocalSwitchButton.h"
#include "kit/RTLTMPro Localization/Scripts/LocalizedText.h"

namespace Tessarin::RTLTMProLocalization {

// A button that switches to the locale listed after the current one in `localizedText`.
class LocalizationSwitcherButton : public Localization::LocalSwitchButton {
public:
    engine::Ref<engine::RtlTextLabel> rTLTextMeshPro;  // the button's label; not read
    engine::Ref<LocalizedText> localizedText;

    // The key after the current locale's entry (wrapping); "" when no entry is the current locale.
    std::string GetNextLocal() const;

    static void Reflect(engine::TypeBuilder<LocalizationSwitcherButton>& t);

protected:
    std::string NextLocal() const override { return GetNextLocal(); }
};

}  // namespace Tessarin::RTLTMProLocalization
