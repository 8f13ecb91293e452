#pragma once
#include <string>

#include "engine/scene/TypeRegistry.h"
#include "kit/RTLTMPro Localization/Scripts/LocalizedRtlLabel.h"

namespace Tessarin::RTLTMProLocalization {

// Shows the text of `key` from the manager's data set in the right-to-left label of its
// scene object. Follows every change from its first frame until it is destroyed, also
// while disabled.
class LocalizedTextByKey : public LocalizedRtlLabel {
public:
    bool fallbackToDefault = true;
    std::string key;

    static void Reflect(engine::TypeBuilder<LocalizedTextByKey>& t);

protected:
    void LocalizationManager_OnLocalizaionChanged(const std::string& local) override;
};

}  // namespace Tessarin::RTLTMProLocalization
