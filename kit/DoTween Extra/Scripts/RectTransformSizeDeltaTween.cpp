/*
 * Builds the tween for a rect transform's size delta; the snap flag is ignored, so value and
 * duration alone shape it.
 */
#include "kit/DoTween Extra/Scripts/RectTransformSizeDeltaTween.h"

#include "engine/tween/UiTweens.h"

namespace Tessarin::DoTweenExtra {

ENGINE_COMPONENT(RectTransformSizeDeltaTween);

engine::TweenPtr RectTransformSizeDeltaTween::TweenTo(engine::RectTransform& target, const engine::Vector2& value, float duration, bool) {
    return engine::UiTweens::SizeDelta(target, value, duration);
}

}  // namespace Tessarin::DoTweenExtra
