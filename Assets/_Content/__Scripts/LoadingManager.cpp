/*
 * Starts the overlay's transitions in routines and hands their length straight back, so a caller
 * can time its next step by it. Both references are filled from the scene through Reflect and may
 * be empty, which gives a length of 0.
 */
#include "Assets/_Content/__Scripts/LoadingManager.h"

#include "Assets/_Content/__Scripts/GameController.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"
#include "kit/DoTween Extra/Scripts/Transition.h"

namespace com::Brackenlow::Snortlock {

ENGINE_COMPONENT(LoadingManager);

namespace {
// A scene without one of the overlay's transitions shows nothing for it, at once.
float Duration(const engine::Ref<Tessarin::DoTweenExtra::Transition>& transition) {
    return transition ? transition->duration : 0;
}
}  // namespace

void LoadingManager::Reflect(engine::TypeBuilder<LoadingManager>& t) {
    t.Field("transitionIn", &LoadingManager::transitionIn).Field("transitionOut", &LoadingManager::transitionOut);
}

float LoadingManager::Show() {
    StartCoroutine(Showing());
    // Returned while the routine is still running: for a half-second transition the caller gets
    // 0.5 and must do its own waiting.
    return Duration(transitionIn);
}

float LoadingManager::Hide() {
    StartCoroutine(Hiding());
    return Duration(transitionOut);
}

engine::Routine LoadingManager::Showing() { co_await engine::WaitForSeconds(GameController::Transit(transitionIn)); }

engine::Routine LoadingManager::Hiding() { co_await engine::WaitForSeconds(GameController::Transit(transitionOut)); }

}  // namespace com::Brackenlow::Snortlock
