#pragma once
#include <vector>

#include "engine/core/StaticEvent.h"
#include "engine/routines/Routine.h"
#include "engine/scene/AuthoredEvent.h"
#include "kit/DoTween Extra/Scripts/DoTweenExtra.h"

namespace Tessarin::DoTweenExtra {

// An authored transition: after `delay` it announces its beginning and starts its tweens;
// `duration` later it announces its end. Callers wait `delay` + `duration`.
class Transition : public engine::Component {
public:
    using TransitionBegin = engine::StaticEvent<>;
    using TransitionEnd = engine::StaticEvent<>;
    // Raised by every transition of the app.
    static inline TransitionBegin OnTransitionBegin;
    static inline TransitionEnd OnTransitionEnd;

    float duration = 0.25f;
    float delay = 0;
    std::vector<engine::Ref<DoTweenExtra>> _UITweens;
    engine::AuthoredEvent<> onBeginEvents;
    engine::AuthoredEvent<> onEndEvents;

    // Starts Transiting and returns at once; calls do not wait for each other.
    void Transit();

    static void Reflect(engine::TypeBuilder<Transition>& t);

private:
    engine::Routine Transiting();
};

}  // namespace Tessarin::DoTweenExtra
