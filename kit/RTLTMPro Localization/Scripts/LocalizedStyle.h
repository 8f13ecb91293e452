#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/RtlTextLabel.h"
#include "kit/RTLTMPro Localization/Scripts/LocalStyle.h"

namespace Tessarin::RTLTMProLocalization {

// Applies the current locale's style to the right-to-left label of its scene object; a locale
// without a style changes nothing.
class LocalizedStyle : public engine::Component {
public:
    std::vector<LocalStyle> localStyles;

    static void Reflect(engine::TypeBuilder<LocalizedStyle>& t);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void LocalizationManager_OnLocalizaionChanged(const std::string& local);
    engine::Ref<engine::RtlTextLabel> mText;
};

}  // namespace Tessarin::RTLTMProLocalization
