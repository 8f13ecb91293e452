#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Tessarin::Localization {

// Lets an authored button switch the locale.
class LocalizationSwitcher : public engine::Component {
public:
    void Switch(const std::string& local);

    static void Reflect(engine::TypeBuilder<LocalizationSwitcher>& t);
};

}  // namespace Tessarin::Localization
