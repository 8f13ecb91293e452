/*
 * Builds the tween that moves a rect transform's anchored position; the snap flag has no influence
 * on it.
 */
#include "kit/DoTween Extra/Scripts/RectTransformSlideTween.h"

#include "engine/tween/UiTweens.h"

namespace Tessarin::DoTweenExtra {

ENGINE_COMPONENT(RectTransformSlideTween);

engine::TweenPtr RectTransformSlideTween::TweenTo(engine::RectTransform& target, const engine::Vector2& value, float duration, bool) {
    return engine::UiTweens::AnchorPos(target, value, duration);
}

}  // namespace Tessarin::DoTweenExtra
