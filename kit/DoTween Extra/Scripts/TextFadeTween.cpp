/*
 * Builds the tween that fades a plain text to the given alpha; the snap flag is ignored.
 */
#include "kit/DoTween Extra/Scripts/TextFadeTween.h"

#include "engine/tween/UiTweens.h"

namespace Tessarin::DoTweenExtra {

ENGINE_COMPONENT(TextFadeTween);

engine::TweenPtr TextFadeTween::TweenTo(engine::Text& target, const float& value, float duration, bool) {
    return engine::UiTweens::Fade(target, value, duration);
}

}  // namespace Tessarin::DoTweenExtra
