#pragma once
#include "Assets/_Content/__Scripts/Singleton.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Object.h"
#include "engine/scene/TypeRegistry.h"

namespace Tessarin::DoTweenExtra {
class Transition;
}

namespace com::Brackenlow::Snortlock {

// The full-screen loading overlay shown while the game waits for its backend.
class LoadingManager : public Singleton<LoadingManager> {
public:
    engine::Ref<Tessarin::DoTweenExtra::Transition> transitionIn;
    engine::Ref<Tessarin::DoTweenExtra::Transition> transitionOut;

    // Bring the overlay in / take it out; each returns its transition's length in seconds.
    float Show();
    float Hide();

    static void Reflect(engine::TypeBuilder<LoadingManager>& t);

private:
    engine::Routine Showing();
    engine::Routine Hiding();
};

}  // namespace com::Brackenlow::Snortlock
