/*
 * Supplies what the tween components have in common: the registration of their shared settings and
 * the stopping of an endless loop, which also happens when a component is disabled.
 */
#include "kit/DoTween Extra/Scripts/DoTweenExtra.h"

namespace Tessarin::DoTweenExtra {

void DoTweenExtra::StopLoop() {
    if (!loopTween) return;
    loopTween->Kill();
    // PropertyTween starts no new loop while this is set, so it must be cleared for Loop() to work
    // again.
    loopTween = nullptr;
}

void DoTweenExtra::Reflect(engine::TypeBuilder<DoTweenExtra>& t) {
    t.Field("easing", &DoTweenExtra::easing)
        .Field("duration", &DoTweenExtra::duration)
        .Field("delay", &DoTweenExtra::delay)
        .Field("silentOnEnable", &DoTweenExtra::silentOnEnable)
        .Field("loopType", &DoTweenExtra::loopType)
        .Method("Tween", &DoTweenExtra::Tween)
        .Method("Loop", &DoTweenExtra::Loop)
        .Method("StopLoop", &DoTweenExtra::StopLoop);
}

}  // namespace Tessarin::DoTweenExtra
