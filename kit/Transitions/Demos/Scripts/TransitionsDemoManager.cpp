/*
 * Drives a demo that moves between random panels. Awake leaves one panel active, Start turns the
 * drawn wipe on and runs the first transition, and each further RandomTransition call moves on
 * from currentIn, handing the actual swap to TransitionManager.
 */
#include "kit/Transitions/Demos/Scripts/TransitionsDemoManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/UiAssets.h"
#include "kit/Transitions/Scripts/TransitionManager.h"

namespace Tessarin::Transitions {

ENGINE_COMPONENT(TransitionsDemoManager);

void TransitionsDemoManager::Reflect(engine::TypeBuilder<TransitionsDemoManager>& t) {
    t.Field("duration", &TransitionsDemoManager::duration)
        .Field("panels", &TransitionsDemoManager::panels)
        .Field("transitionTextures", &TransitionsDemoManager::transitionTextures)
        .Method("RandomTransition", &TransitionsDemoManager::RandomTransition);
}

void TransitionsDemoManager::Awake() {
    if (panels.empty()) return;
    currentIn = engine::Random::Range(0, static_cast<int>(panels.size()));
    for (std::size_t i = 0; i < panels.size(); ++i)
        if (panels[i]) panels[i]->SetActive(static_cast<int>(i) == currentIn);
}

void TransitionsDemoManager::Start() {
    // Turned on before the first transition so that its wipe is drawn; the call also stores the
    // mode.
    if (TransitionManager* manager = TransitionManager::Instance()) manager->SetTransitionMode(true);
    RandomTransition();
}

void TransitionsDemoManager::RandomTransition() {
    TransitionManager* manager = TransitionManager::Instance();
    if (!manager || panels.size() < 2) {
        // With one panel there is no other to pick: the pick would never end.
        engine::Log::Warning("TransitionsDemoManager -> Needs a TransitionManager and at least two panels.");
        return;
    }
    // Draws again until the index differs, so a panel is not swapped for itself.
    int next = currentIn;
    while (next == currentIn) next = engine::Random::Range(0, static_cast<int>(panels.size()));
    engine::TexturePtr texture;
    if (!transitionTextures.empty()) {
        // Starting from -1, three textures are taken in the order 0, 1, 2, 0.
        currentTex = (currentTex + 1) % static_cast<int>(transitionTextures.size());
        texture = transitionTextures[currentTex];
    }
    // The index is still -1 if there were no panels at Awake; then nothing is handed over to be
    // hidden.
    engine::GameObject* from = currentIn >= 0 ? panels[currentIn].get() : nullptr;
    currentIn = next;
    manager->Transit(from, panels[next].get(), engine::Color::Black(), engine::Color::Black(), duration, texture, texture);
}

}  // namespace Tessarin::Transitions
