#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "kit/Arabic Localization/Scripts/LocalizedText.h"
#include "kit/Arabic Support/Scripts/ArabicTextUGUI.h"

namespace Tessarin::ArabicLocalization {

// A button that shows a locale's own text and, when clicked, switches to the locale after it.
class LocalizationSwitcherButton : public engine::Component {
public:
    engine::Ref<ArabicSupport::ArabicTextUGUI> arabicTextUGUI;
    engine::Ref<LocalizedText> localizedText;

    // The locale after the one whose entry is the text shown now (wrapping); "" when none is.
    std::string GetLocalFromText() const;

    static void Reflect(engine::TypeBuilder<LocalizationSwitcherButton>& t);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Button_OnClick();
    engine::Ref<engine::Button> button;
    int clickListener = 0;
};

}  // namespace Tessarin::ArabicLocalization
