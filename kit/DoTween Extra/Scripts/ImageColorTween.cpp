/*
 * Supplies the colour tween that PropertyTween plays. The snap flag is unused, as a zero duration
 * already makes the jump to `from`.
 */
#include "kit/DoTween Extra/Scripts/ImageColorTween.h"

#include "engine/tween/UiTweens.h"

namespace Tessarin::DoTweenExtra {

ENGINE_COMPONENT(ImageColorTween);

engine::TweenPtr ImageColorTween::TweenTo(engine::Image& target, const engine::Color& value, float duration, bool) {
    return engine::UiTweens::Color(target, value, duration);
}

}  // namespace Tessarin::DoTweenExtra
