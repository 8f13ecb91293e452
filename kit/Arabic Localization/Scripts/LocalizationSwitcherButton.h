#pragma once
#include <string>

#include "engine/scene/TypeRegistry.h"
#include "kit/Arabic Localization/Scripts/LocalizedText.h"
#include "kit/Arabic Support/Scripts/ArabicTextUGUI.h"
#include "kit/Localization/Scripts/LocalSwitchButton.h"

namespace Tessarin::ArabicLocalization {

// A button that shows a locale's own text and, when clicked, switches to the locale after it.
class LocalizationSwitcherButton : public Localization::LocalSwitchButton {
public:
    engine::Ref<ArabicSupport::ArabicTextUGUI> arabicTextUGUI;
    engine::Ref<LocalizedText> localizedText;

    // The locale after the one whose entry is the text shown now (wrapping); "" when none is.
    std::string GetLocalFromText() const;

    static void Reflect(engine::TypeBuilder<LocalizationSwitcherButton>& t);

protected:
    std::string NextLocal() const override { return GetLocalFromText(); }
};

}  // namespace Tessarin::ArabicLocalization
