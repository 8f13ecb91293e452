#pragma once
#include <string>
#include <vector>

#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "kit/Localization/Scripts/LocalizedComponent.h"

namespace Tessarin::Localization {

// Shows the current locale's entry in the plain UI text of its scene object.
class LocalizedText : public LocalizedComponent {
public:
    struct Local {
        std::string key;  // locale code
        std::string text;
        static void Reflect(engine::RecordBuilder<Local>& r);
    };

    bool fallbackToDefault = true;
    std::vector<Local> locals;

    static void Reflect(engine::TypeBuilder<LocalizedText>& t);

protected:
    void Awake() override;
    void LocalizationManager_OnLocalizaionChanged(const std::string& local) override;

private:
    engine::Ref<engine::Text> mText;
};

}  // namespace Tessarin::Localization
