#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"
#include "kit/Localization/Scripts/LocalizedComponent.h"

namespace Tessarin::Localization {

// Gives the audio source of its scene object the current locale's clip (without playing it).
class LocalizedAudio : public LocalizedComponent {
public:
    struct Local {
        std::string key;  // locale code
        engine::AudioClipPtr clip;
        static void Reflect(engine::RecordBuilder<Local>& r);
    };

    bool fallbackToDefault = true;
    std::vector<Local> locals;

    static void Reflect(engine::TypeBuilder<LocalizedAudio>& t);

protected:
    void Awake() override;
    void LocalizationManager_OnLocalizaionChanged(const std::string& local) override;

private:
    engine::Ref<engine::AudioSource> mAudioSource;
};

}  // namespace Tessarin::Localization
