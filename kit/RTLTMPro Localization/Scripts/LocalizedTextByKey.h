#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/RtlTextLabel.h"

namespace Tessarin::RTLTMProLocalization {

// Shows the text of `key` from the manager's data set in the right-to-left label of its
// scene object. Follows every change from its first frame until it is destroyed, also
// while disabled.
class LocalizedTextByKey : public engine::Component {
public:
    bool fallbackToDefault = true;
    std::string key;

    static void Reflect(engine::TypeBuilder<LocalizedTextByKey>& t);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void LocalizationManager_OnLocalizaionChanged(const std::string& local);
    engine::Ref<engine::RtlTextLabel> mText;
};

}  // namespace Tessarin::RTLTMProLocalization
