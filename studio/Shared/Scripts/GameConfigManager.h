#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "studio/Shared/Scripts/Config.h"

namespace Tarn::Shared {

// Makes the running build's identity record reachable from everywhere, for the whole run.
class GameConfigManager : public engine::Component {
public:
    ConfigAsset android;
    // The same game on the other mobile platform; nothing reads it.
    ConfigAsset iOS;

    static GameConfigManager* Instance() { return instance.get(); }
    // The identity of the running build; a default record when none is authored.
    const Config& Current() const;
    // Current() of the instance, or the default record while there is none.
    static const Config& Running();

    static void Reflect(engine::TypeBuilder<GameConfigManager>& t);

protected:
    void Awake() override;

private:
    static inline engine::Ref<GameConfigManager> instance;
};

}  // namespace Tarn::Shared
