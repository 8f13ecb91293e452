/*
 * Binds PropertyTween to an image and a colour, leaving the timing, easing and order of the tweens
 * to that base.
 */
#pragma once
#include "engine/ui/Image.h"
#include "kit/DoTween Extra/Scripts/PropertyTween.h"

namespace Tessarin::DoTweenExtra {

// Animates an image's colour, all four channels.
class ImageColorTween : public PropertyTween<engine::Image, engine::Color> {
public:
    // Does nothing while a loop is already running or when there is no target.
    void Loop() override { LoopProperty(); }

    static void Reflect(engine::TypeBuilder<ImageColorTween>& t) { t.Inherit<PropertyTween>(); }

private:
    engine::TweenPtr TweenTo(engine::Image& target, const engine::Color& value, float duration, bool snap) override;
};

}  // namespace Tessarin::DoTweenExtra
