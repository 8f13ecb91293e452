#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/InputField.h"

namespace Tessarin::RTLTMProLocalization {

// Demo: switches the locale to whatever code is typed into the input field.
class Localizer : public engine::Component {
public:
    engine::Ref<engine::InputField> tMP_InputField;

    void Localize();

    static void Reflect(engine::TypeBuilder<Localizer>& t);
};

}  // namespace Tessarin::RTLTMProLocalization
