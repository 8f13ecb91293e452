/*
 * Mirrors an input field into a right-to-left label through a change listener, added in Awake and
 * removed in OnDestroy.
 */
#include "kit/RTLTMPro Localization/Scripts/RTLTMPInputField.h"

namespace Tessarin::RTLTMProLocalization {

ENGINE_COMPONENT(RTLTMPInputField);

void RTLTMPInputField::Reflect(engine::TypeBuilder<RTLTMPInputField>& t) { t.Field("rTLTextMeshPro", &RTLTMPInputField::rTLTextMeshPro); }

void RTLTMPInputField::Awake() { Attach(); }

void RTLTMPInputField::OnDestroy() {
    // The listener captures this, so it must not outlive the component.
    if (mTMP_InputField) mTMP_InputField->onValueChanged.RemoveListener(valueListener);
}

void RTLTMPInputField::Attach() {
    mTMP_InputField = GetComponent<engine::InputField>();
    // The returned id is kept because RemoveListener needs it.
    if (mTMP_InputField)
        valueListener = mTMP_InputField->onValueChanged.AddListener([this](std::string value) { TMP_InputField_OnValueChanged(value); });
}

void RTLTMPInputField::TMP_InputField_OnValueChanged(const std::string& value) {
    if (!mTMP_InputField) Attach();
    if (rTLTextMeshPro) rTLTextMeshPro->text = value;
}

}  // namespace Tessarin::RTLTMProLocalization
