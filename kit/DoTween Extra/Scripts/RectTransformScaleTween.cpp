/*
 * Builds the tween that scales a rect transform.
 */
#include "kit/DoTween Extra/Scripts/RectTransformScaleTween.h"

#include "engine/tween/UiTweens.h"

namespace Tessarin::DoTweenExtra {

ENGINE_COMPONENT(RectTransformScaleTween);

engine::TweenPtr RectTransformScaleTween::TweenTo(engine::RectTransform& target, const engine::Vector2& value, float duration, bool) {
    // The value has no z, so 0 is passed: (2, 3) becomes (2, 3, 0).
    return engine::UiTweens::Scale(target, {value.x, value.y, 0}, duration);
}

}  // namespace Tessarin::DoTweenExtra
