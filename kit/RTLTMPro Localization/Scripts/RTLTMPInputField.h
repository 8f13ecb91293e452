#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RtlTextLabel.h"

namespace Tessarin::RTLTMProLocalization {

// Shows what is typed into the input field of its scene object in a right-to-left label,
// which shapes it.
class RTLTMPInputField : public engine::Component {
public:
    engine::Ref<engine::RtlTextLabel> rTLTextMeshPro;

    static void Reflect(engine::TypeBuilder<RTLTMPInputField>& t);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Attach();
    void TMP_InputField_OnValueChanged(const std::string& value);
    engine::Ref<engine::InputField> mTMP_InputField;
    int valueListener = 0;
};

}  // namespace Tessarin::RTLTMProLocalization
