/*
 * Builds the tween that turns a rect transform to a target rotation.
 */
#include "kit/DoTween Extra/Scripts/RectTransformRotationTween.h"

#include "engine/tween/UiTweens.h"

namespace Tessarin::DoTweenExtra {

ENGINE_COMPONENT(RectTransformRotationTween);

engine::TweenPtr RectTransformRotationTween::TweenTo(engine::RectTransform& target, const engine::Vector3& value,
                                                     float duration, bool snap) {
    // The snap flag changes the rotate mode alone; value and duration pass through as given.
    return engine::UiTweens::Rotate(target, value, duration, snap ? engine::RotateMode::Fast : rotateMode);
}

}  // namespace Tessarin::DoTweenExtra
