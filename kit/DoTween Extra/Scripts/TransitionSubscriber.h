#pragma once
#include "engine/scene/AuthoredEvent.h"
#include "engine/scene/Component.h"

namespace Tessarin::DoTweenExtra {

// Lets a scene object react to the beginning and end of every transition of the app.
class TransitionSubscriber : public engine::Component {
public:
    engine::AuthoredEvent<> onBeginEvents;
    engine::AuthoredEvent<> onEndEvents;

    static void Reflect(engine::TypeBuilder<TransitionSubscriber>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void UITransition_OnTransitionBegin();
    void UITransition_OnTransitionEnd();
};

}  // namespace Tessarin::DoTweenExtra
