#include "Assets/_Content/__Scripts/LoadingManager.h"

#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"
#include "kit/DoTween Extra/Scripts/Transition.h"

namespace com::Brackenlow::Snortlock {

ENGINE_COMPONENT(LoadingManager);

void LoadingManager::Reflect(engine::TypeBuilder<LoadingManager>& t) {
    t.Field("transitionIn", &LoadingManager::transitionIn).Field("transitionOut", &LoadingManager::transitionOut);
}

float LoadingManager::Show() {
    StartCoroutine(Showing());
    return transitionIn->duration;
}

float LoadingManager::Hide() {
    StartCoroutine(Hiding());
    return transitionOut->duration;
}

engine::Routine LoadingManager::Showing() {
    transitionIn->Transit();
    co_await engine::WaitForSeconds(transitionIn->duration);
}

engine::Routine LoadingManager::Hiding() {
    transitionOut->Transit();
    co_await engine::WaitForSeconds(transitionOut->duration);
}

}  // namespace com::Brackenlow::Snortlock
