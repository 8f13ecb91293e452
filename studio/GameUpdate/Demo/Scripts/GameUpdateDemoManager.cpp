/*
 * Shows the uI object when GameUpdateManager raises its event, and hides it at the start and on
 * Hide. It listens only while enabled, so an event raised while it is disabled does not open the
 * panel later.
 */
#include "studio/GameUpdate/Demo/Scripts/GameUpdateDemoManager.h"

#include "engine/scene/GameObject.h"
#include "studio/GameUpdate/Scripts/GameUpdateManager.h"

namespace Tarn::GameUpdate {

ENGINE_COMPONENT(GameUpdateDemoManager);

void GameUpdateDemoManager::Reflect(engine::TypeBuilder<GameUpdateDemoManager>& t) {
    t.Field("uI", &GameUpdateDemoManager::uI).Method("Hide", &GameUpdateDemoManager::Hide);
}

void GameUpdateDemoManager::OnEnable() {
    GameUpdateManager::OnGameUpdateAvailable.Subscribe(this, &GameUpdateDemoManager::GameUpdateManager_OnGameUpdateAvailable);
}

void GameUpdateDemoManager::OnDisable() {
    // The event is static and outlives this component, so the removal must name the same object
    // and method as the subscription.
    GameUpdateManager::OnGameUpdateAvailable.Unsubscribe(this, &GameUpdateDemoManager::GameUpdateManager_OnGameUpdateAvailable);
}

void GameUpdateDemoManager::Start() { Hide(); }

void GameUpdateDemoManager::Hide() {
    if (uI) uI->SetActive(false);
}

void GameUpdateDemoManager::GameUpdateManager_OnGameUpdateAvailable() {
    if (uI) uI->SetActive(true);
}

}  // namespace Tarn::GameUpdate
