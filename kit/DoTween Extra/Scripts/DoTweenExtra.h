#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/tween/Tween.h"

namespace Tessarin::DoTweenExtra {

// Base of the tween components: the settings they share and the operations callers use.
// Transitions and screens start them with Tween() and wait their `duration`.
class DoTweenExtra : public engine::Component {
public:
    engine::Ease easing = engine::Ease::Unset;
    float duration = 0;
    float delay = 0;
    bool silentOnEnable = false;
    engine::LoopType loopType = engine::LoopType::Yoyo;
    engine::TweenPtr loopTween;

    // Plays the animation once with `duration`, `delay` and `easing`.
    virtual void Tween() {}
    // Starts the animation as an endless loop of `loopType`, kept in `loopTween`.
    virtual void Loop() {}
    // Kills the endless loop where it is, without completing it.
    virtual void StopLoop();

    static void Reflect(engine::TypeBuilder<DoTweenExtra>& t);

protected:
    DoTweenExtra() = default;
    void OnDisable() override { StopLoop(); }
};

}  // namespace Tessarin::DoTweenExtra
