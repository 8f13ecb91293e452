/*
 * Binds PropertyTween to an image and a single alpha value. Loop() is not overridden, so it stays
 * the empty one of DoTweenExtra.
 */
#pragma once
#include "engine/ui/Image.h"
#include "kit/DoTween Extra/Scripts/PropertyTween.h"

namespace Tessarin::DoTweenExtra {

// Animates the alpha of an image's colour.
class ImageFadeTweenFromTo : public PropertyTween<engine::Image, float> {
public:

    static void Reflect(engine::TypeBuilder<ImageFadeTweenFromTo>& t) { t.Inherit<PropertyTween>(); }

private:
    engine::TweenPtr TweenTo(engine::Image& target, const float& value, float duration, bool snap) override;
};

}  // namespace Tessarin::DoTweenExtra
