#pragma once
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Transform.h"

namespace engine {

// Tweens of UI elements. Each tween has its element as target, so it ends quietly with it.
class UiTweens {
public:
    // The authored colour: all four channels, or its alpha alone.
    static TweenPtr Color(Graphic& graphic, engine::Color to, float duration);
    static TweenPtr Fade(Graphic& graphic, float alpha, float duration);
    // The display alpha on top of the colour; a new cross-fade of a graphic replaces its last.
    static TweenPtr CrossFadeAlpha(Graphic& graphic, float alpha, float duration);
    static TweenPtr FillAmount(Image& image, float to, float duration);

    // World rotation, Euler angles in degrees.
    static TweenPtr Rotate(Transform& transform, Vector3 to, float duration, RotateMode mode = RotateMode::Fast);
    static TweenPtr Scale(Transform& transform, Vector3 to, float duration);
    static TweenPtr LocalMove(Transform& transform, Vector3 to, float duration);
    static TweenPtr SizeDelta(RectTransform& rect, Vector2 to, float duration);
    static TweenPtr AnchorPos(RectTransform& rect, Vector2 to, float duration);
};

}  // namespace engine
