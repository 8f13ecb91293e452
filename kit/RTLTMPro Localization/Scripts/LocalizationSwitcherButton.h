#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/RtlTextLabel.h"
#include "kit/RTLTMPro Localization/Scripts/LocalizedText.h"

namespace Tessarin::RTLTMProLocalization {

// A button that switches to the locale listed after the current one in `localizedText`.
class LocalizationSwitcherButton : public engine::Component {
public:
    engine::Ref<engine::RtlTextLabel> rTLTextMeshPro;  // the button's label; not read
    engine::Ref<LocalizedText> localizedText;

    // The key after the current locale's entry (wrapping); "" when no entry is the current locale.
    std::string GetNextLocal() const;

    static void Reflect(engine::TypeBuilder<LocalizationSwitcherButton>& t);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Button_OnClick();
    engine::Ref<engine::Button> button;
    int clickListener = 0;
};

}  // namespace Tessarin::RTLTMProLocalization
