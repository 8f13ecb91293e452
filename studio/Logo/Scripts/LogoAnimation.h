#pragma once
#include "engine/routines/Routine.h"
#include "engine/scene/AuthoredEvent.h"
#include "engine/scene/Component.h"
#include "engine/ui/CanvasGroup.h"

namespace com::Brackenlow::Logo {

// The splash's animation: fades the splash in, holds it, then invokes onComplete (which the
// splash scene wires to LogoSplashManager.LoadNextScene).
class LogoAnimation : public engine::Component {
public:
    engine::Ref<engine::CanvasGroup> group;
    float fadeIn = 0.3f;
    float hold = 0.9f;
    engine::AuthoredEvent<> onComplete;

    static void Reflect(engine::TypeBuilder<LogoAnimation>& t);

protected:
    void Start() override;

private:
    engine::Routine Playing();
};

}  // namespace com::Brackenlow::Logo
