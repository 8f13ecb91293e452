/*
 * Declares a component that ties authored actions to locale codes: the base class delivers the
 * locale, and the override picks one entry to run.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/scene/AuthoredEvent.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"
#include "kit/Localization/Scripts/LocalizedComponent.h"

namespace Tessarin::Localization {

// Runs the current locale's authored actions.
class LocalizedEvents : public LocalizedComponent {
public:
    struct Local {
        std::string key;  // locale code
        engine::AuthoredEvent<> events;
        static void Reflect(engine::RecordBuilder<Local>& r);
    };

    // When false, a locale without its own entry runs nothing.
    bool fallbackToDefault = true;
    // If two entries share a key, only the first is considered.
    std::vector<Local> locals;

    static void Reflect(engine::TypeBuilder<LocalizedEvents>& t);

protected:
    void LocalizationManager_OnLocalizaionChanged(const std::string& local) override;
};

}  // namespace Tessarin::Localization
