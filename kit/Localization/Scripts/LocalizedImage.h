#pragma once
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/UiAssets.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"
#include "kit/Localization/Scripts/LocalizedComponent.h"

namespace Tessarin::Localization {

// Shows the current locale's sprite in the UI image of its scene object.
class LocalizedImage : public LocalizedComponent {
public:
    struct Local {
        std::string key;  // locale code
        engine::SpritePtr sprite;
        static void Reflect(engine::RecordBuilder<Local>& r);
    };

    bool fallbackToDefault = true;
    std::vector<Local> locals;

    static void Reflect(engine::TypeBuilder<LocalizedImage>& t);

protected:
    void Awake() override;
    void LocalizationManager_OnLocalizaionChanged(const std::string& local) override;

private:
    engine::Ref<engine::Image> mImage;
};

}  // namespace Tessarin::Localization
