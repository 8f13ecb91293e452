/*
 * Declares a label component that carries its own list of texts per locale.
 * LocalizationSwitcherButton also reads this list, so the order of the entries sets its switching
 * order.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/RtlTextLabel.h"
#include "kit/Localization/Scripts/LocalizedComponent.h"

namespace Tessarin::RTLTMProLocalization {

// Gives the right-to-left label of its scene object the current locale's text, silently.
class LocalizedText : public Localization::LocalizedComponent {
public:
    struct Local {
        std::string key;  // locale code
        std::string text;
        // The constructor below suppresses the implicit default one; this restores it for creating
        // an empty record.
        Local() = default;
        Local(std::string key, std::string text) : key(std::move(key)), text(std::move(text)) {}
        static void Reflect(engine::RecordBuilder<Local>& r);
    };

    bool fallbackToDefault = true;
    std::vector<Local> locals;

    static void Reflect(engine::TypeBuilder<LocalizedText>& t);

protected:
    void Awake() override;
    void LocalizationManager_OnLocalizaionChanged(const std::string& local) override;

private:
    // Cached label, set in Awake or, failing that, on a locale change.
    engine::Ref<engine::RtlTextLabel> mText;
};

}  // namespace Tessarin::RTLTMProLocalization
