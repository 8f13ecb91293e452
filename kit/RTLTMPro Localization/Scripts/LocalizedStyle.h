#pragma once
#include <string>
#include <vector>

#include "engine/scene/TypeRegistry.h"
#include "kit/RTLTMPro Localization/Scripts/LocalizedRtlLabel.h"
#include "kit/RTLTMPro Localization/Scripts/LocalStyle.h"

namespace Tessarin::RTLTMProLocalization {

// Applies the current locale's style to the right-to-left label of its scene object; a locale
// without a style changes nothing.
class LocalizedStyle : public LocalizedRtlLabel {
public:
    std::vector<LocalStyle> localStyles;

    static void Reflect(engine::TypeBuilder<LocalizedStyle>& t);

protected:
    void LocalizationManager_OnLocalizaionChanged(const std::string& local) override;
};

}  // namespace Tessarin::RTLTMProLocalization
