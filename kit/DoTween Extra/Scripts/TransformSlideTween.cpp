/*
 * Builds the tween that moves a transform's local position, z included; the snap flag plays no
 * part.
 */
#include "kit/DoTween Extra/Scripts/TransformSlideTween.h"

#include "engine/tween/UiTweens.h"

namespace Tessarin::DoTweenExtra {

ENGINE_COMPONENT(TransformSlideTween);

engine::TweenPtr TransformSlideTween::TweenTo(engine::Transform& target, const engine::Vector3& value, float duration, bool) {
    return engine::UiTweens::LocalMove(target, value, duration);
}

}  // namespace Tessarin::DoTweenExtra
