/*
 * Supplies the alpha tween that PropertyTween plays; the snap call differs only in its zero
 * duration, so the flag is unused.
 */
#include "kit/DoTween Extra/Scripts/ImageFadeTweenFromTo.h"

#include "engine/tween/UiTweens.h"

namespace Tessarin::DoTweenExtra {

ENGINE_COMPONENT(ImageFadeTweenFromTo);

engine::TweenPtr ImageFadeTweenFromTo::TweenTo(engine::Image& target, const float& value, float duration, bool) {
    return engine::UiTweens::Fade(target, value, duration);
}

}  // namespace Tessarin::DoTweenExtra
