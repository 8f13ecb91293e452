/*
 * Forwards clicks to GameUpdateManager. Awake makes sure a Button exists, so Start can attach its
 * listener without a null test.
 */
#include "studio/GameUpdate/Scripts/GameUpdateButton.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "studio/GameUpdate/Scripts/GameUpdateManager.h"

namespace Tarn::GameUpdate {

ENGINE_COMPONENT(GameUpdateButton);

void GameUpdateButton::Awake() {
    if (!GetComponent<engine::Button>()) gameObject().AddComponent<engine::Button>();
}

void GameUpdateButton::Start() {
    GetComponent<engine::Button>()->onClick.AddListener([] {
        // The manager is looked up at each click, so a click while there is none does nothing.
        if (auto* manager = GameUpdateManager::Instance()) manager->UpdateGame();
    });
}

}  // namespace Tarn::GameUpdate
