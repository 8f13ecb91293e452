/*
 * Writes the running version and build into a label, for example "Ver. 1.2.0 B7". Awake accepts an
 * existing TextGraphic of whatever kind and adds a Text only when there is none, so Start can use
 * the result untested.
 */
#include "studio/Logo/Scripts/GameVersionManager.h"

#include "engine/core/Format.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "studio/Shared/Scripts/GameConfigManager.h"

namespace com::Brackenlow::Logo {

ENGINE_COMPONENT(GameVersionManager);

void GameVersionManager::Awake() {
    if (!GetComponent<engine::TextGraphic>()) gameObject().AddComponent<engine::Text>();
}

void GameVersionManager::Start() {
    const Tarn::Shared::Config& current = Tarn::Shared::GameConfigManager::Running();
    GetComponent<engine::TextGraphic>()->text = engine::Format("Ver. {0} B{1}", current.Version(), current.Build());
}

}  // namespace com::Brackenlow::Logo
