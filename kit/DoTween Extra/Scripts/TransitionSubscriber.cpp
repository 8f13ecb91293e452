/*
 * Relays the app-wide begin and end events of Transition to this object's authored actions while
 * it is enabled. If it is enabled midway through a transition, it sees only the end.
 */
#include "kit/DoTween Extra/Scripts/TransitionSubscriber.h"

#include "kit/DoTween Extra/Scripts/Transition.h"

namespace Tessarin::DoTweenExtra {

ENGINE_COMPONENT(TransitionSubscriber);

void TransitionSubscriber::OnEnable() {
    Transition::OnTransitionBegin.Subscribe(this, &TransitionSubscriber::UITransition_OnTransitionBegin);
    Transition::OnTransitionEnd.Subscribe(this, &TransitionSubscriber::UITransition_OnTransitionEnd);
}

void TransitionSubscriber::OnDisable() {
    // The events are static and outlive this object, so both subscriptions made in OnEnable are
    // dropped here.
    Transition::OnTransitionBegin.Unsubscribe(this, &TransitionSubscriber::UITransition_OnTransitionBegin);
    Transition::OnTransitionEnd.Unsubscribe(this, &TransitionSubscriber::UITransition_OnTransitionEnd);
}

// The event carries no sender, so overlapping transitions each run the actions.
void TransitionSubscriber::UITransition_OnTransitionBegin() { onBeginEvents.Invoke(); }

void TransitionSubscriber::UITransition_OnTransitionEnd() { onEndEvents.Invoke(); }

void TransitionSubscriber::Reflect(engine::TypeBuilder<TransitionSubscriber>& t) {
    t.Field("onBeginEvents", &TransitionSubscriber::onBeginEvents).Field("onEndEvents", &TransitionSubscriber::onEndEvents);
}

}  // namespace Tessarin::DoTweenExtra
