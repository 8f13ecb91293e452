/*
 * Serves the Android record as the running build's identity, with a default-constructed one
 * standing in, so callers get a reference without testing for null.
 */
#include "studio/Shared/Scripts/GameConfigManager.h"

#include "engine/scene/PersistentInstance.h"

namespace Tarn::Shared {

ENGINE_COMPONENT(GameConfigManager);

void GameConfigManager::Reflect(engine::TypeBuilder<GameConfigManager>& t) {
    t.Field("android", &GameConfigManager::android).Field("iOS", &GameConfigManager::iOS);
}

void GameConfigManager::Awake() { engine::RegisterPersistentInstance(instance, this); }

namespace {
const Config& Unauthored() {
    // Static because callers receive a reference that must outlive the call.
    static const Config unauthored;
    return unauthored;
}
}  // namespace

const Config& GameConfigManager::Current() const { return android ? *android : Unauthored(); }

const Config& GameConfigManager::Running() { return instance ? instance->Current() : Unauthored(); }

}  // namespace Tarn::Shared
