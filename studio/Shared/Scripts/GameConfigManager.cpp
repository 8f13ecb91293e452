#include "studio/Shared/Scripts/GameConfigManager.h"

#include "studio/Shared/Scripts/PersistentInstance.h"

namespace Tarn::Shared {

ENGINE_COMPONENT(GameConfigManager);

void GameConfigManager::Reflect(engine::TypeBuilder<GameConfigManager>& t) {
    t.Field("android", &GameConfigManager::android).Field("iOS", &GameConfigManager::iOS);
}

void GameConfigManager::Awake() { RegisterPersistentInstance(instance, this); }

const Config& GameConfigManager::Current() const {
    static const Config unauthored;
    return android ? *android : unauthored;
}

}  // namespace Tarn::Shared
