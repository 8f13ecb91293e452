#pragma once
#include "engine/core/Math.h"
#include "engine/scene/AuthoredEvent.h"
#include "engine/scene/Component.h"
#include "engine/tween/Ease.h"
#include "engine/ui/EventSystem.h"

namespace Tessarin::DoTweenExtra {

// A press animation for the button on the same object: its clicks scale it down to `target`
// and back over `duration`, with input blocked meanwhile (when `blockUI`), and then run
// `onClick`, the button's action.
class ButtonClickTween : public engine::Component {
public:
    engine::Vector3 target{0, 0, 0};
    engine::Ease easing = engine::Ease::Unset;
    float duration = 0;
    bool blockUI = true;
    engine::AuthoredEvent<> onClick;

    void Tween();

    static void Reflect(engine::TypeBuilder<ButtonClickTween>& t);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void PressEnded(const engine::Ref<engine::EventSystem>& input);

    // Presses still running and the input they blocked: a button destroyed mid-press must not
    // leave the whole UI without input.
    int pressesRunning_ = 0;
    engine::Ref<engine::EventSystem> blockedInput_;
};

}  // namespace Tessarin::DoTweenExtra
