#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/RtlTextLabel.h"

namespace Tessarin::RTLTMProLocalization {

// Base of the components that change the right-to-left label of their scene object with the
// locale: given the stored locale on their first frame, then every change until they are
// destroyed, also while disabled.
class LocalizedRtlLabel : public engine::Component {
protected:
    void Start() override;
    void OnDestroy() override;
    virtual void LocalizationManager_OnLocalizaionChanged(const std::string& local) = 0;
    // The label, looked up when first asked for; null when the object has none.
    engine::RtlTextLabel* Label();

private:
    engine::Ref<engine::RtlTextLabel> mText;
};

}  // namespace Tessarin::RTLTMProLocalization
