/*
 * Plays a press animation on a button and runs the action when it ends. Awake hooks Tween to the
 * button's click; Tween sets the input state and starts two scale tweens, and the end of the
 * second one calls PressEnded, which enables input and invokes `onClick`. OnDestroy enables input
 * again if a press is cut short.
 */
#include "kit/DoTween Extra/Scripts/ButtonClickTween.h"

#include "engine/tween/UiTweens.h"
#include "engine/ui/Button.h"

namespace Tessarin::DoTweenExtra {

ENGINE_COMPONENT(ButtonClickTween);

void ButtonClickTween::Reflect(engine::TypeBuilder<ButtonClickTween>& t) {
    t.Field("target", &ButtonClickTween::target)
        .Field("easing", &ButtonClickTween::easing)
        .Field("duration", &ButtonClickTween::duration)
        .Field("blockUI", &ButtonClickTween::blockUI)
        .Field("onClick", &ButtonClickTween::onClick)
        .Method("Tween", &ButtonClickTween::Tween);
}

void ButtonClickTween::Awake() {
    if (auto* button = GetComponent<engine::Button>()) {
        engine::Ref<ButtonClickTween> self(this);
        // The listener may outlive this component, so it holds a checked reference instead of
        // `this`.
        button->onClick.AddListener([self] {
            if (self) self->Tween();
        });
    }
}

void ButtonClickTween::Tween() {
    engine::Ref<engine::EventSystem> input = engine::EventSystem::current();
    if (input) {
        input->SetEnabled(!blockUI);
        if (blockUI) blockedInput_ = input;
    }
    // Counted before the transform check because PressEnded counts down on both paths; without a
    // transform the action runs at once.
    ++pressesRunning_;
    auto* transform = GetComponent<engine::Transform>();
    if (!transform) {
        PressEnded(input);
        return;
    }
    // Read before the first tween starts, since this is the scale to return to.
    engine::Vector3 scale = transform->localScale;
    float half = duration * 0.5f;
    engine::UiTweens::Scale(*transform, target, half)->SetEase(easing);
    engine::Ref<ButtonClickTween> self(this);
    // The delay makes the way back start when the way down ends: a duration of 0.2 gives 0.1 down,
    // then 0.1 back. `input` is captured so that the same event system is enabled again even if
    // the current one has changed.
    engine::UiTweens::Scale(*transform, scale, half)->SetDelay(half).SetAutoKill(true).OnComplete([self, input] {
        if (self) self->PressEnded(input);
    });
}

void ButtonClickTween::PressEnded(const engine::Ref<engine::EventSystem>& input) {
    --pressesRunning_;
    if (input) input->SetEnabled(true);
    onClick.Invoke();
}

void ButtonClickTween::OnDestroy() {
    if (pressesRunning_ > 0 && blockedInput_) blockedInput_->SetEnabled(true);
}

}  // namespace Tessarin::DoTweenExtra
