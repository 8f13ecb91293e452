#pragma once
#include <string>

#include "engine/scene/Component.h"

namespace Tessarin::Localization {

// Base of the components that follow the locale while enabled: subscribed to the change event
// between OnEnable and OnDisable, and given the stored locale ("" when none) on the first frame.
class LocalizedComponent : public engine::Component {
protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    virtual void LocalizationManager_OnLocalizaionChanged(const std::string& local) = 0;
};

}  // namespace Tessarin::Localization
