/*
 * Runs a transition as a coroutine: Transit launches Transiting, which waits, signals the
 * beginning, starts the tweens, waits again and signals the end.
 */
#include "kit/DoTween Extra/Scripts/Transition.h"

namespace Tessarin::DoTweenExtra {

ENGINE_COMPONENT(Transition);

void Transition::Transit() { StartCoroutine(Transiting()); }

engine::Routine Transition::Transiting() {
    co_await engine::WaitForSeconds(delay);
    // The app-wide event precedes this object's own actions here; at the end the order is
    // reversed.
    OnTransitionBegin.Raise();
    onBeginEvents.Invoke();
    // The list may change while tweens start; each index is checked against its current size.
    for (std::size_t i = 0; i < _UITweens.size(); ++i)
        if (DoTweenExtra* tween = _UITweens[i].get()) tween->Tween();
    // The tweens are not awaited: one that runs longer than duration is still going when the end
    // is signalled.
    co_await engine::WaitForSeconds(duration);
    onEndEvents.Invoke();
    OnTransitionEnd.Raise();
}

void Transition::Reflect(engine::TypeBuilder<Transition>& t) {
    t.Field("duration", &Transition::duration)
        .Field("delay", &Transition::delay)
        .Field("_UITweens", &Transition::_UITweens)
        .Field("onBeginEvents", &Transition::onBeginEvents)
        .Field("onEndEvents", &Transition::onEndEvents)
        .Method("Transit", &Transition::Transit);
}

}  // namespace Tessarin::DoTweenExtra
